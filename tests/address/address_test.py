#!/usr/bin/env python3
"""The project's addresses, set when configuring: a build configured with a
school's own web site, bug tracker and maintainer says them in the farewell,
the metainfo and the manuals, scripts/package.sh writes them into the
source package's files, and configuring refuses
an address that the farewell cannot hold.

Each test configures fresh build trees in its own temporary folder.

Usage: address_test.py SOURCE_DIR CXX_COMPILER [unittest arguments...]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import tools  # noqa: E402

SOURCE = None
CXX = None
APP = "io.github.xyscope.Xyscope"

# Cyrillic letters, a query and an ampersand: all in CP866, and each needs
# care on its way into C++, XML and roff.
HOMEPAGE = "https://школа-7.example/физика?класс=9&урок=лиссажу"
BUGTRACKER = "https://school.example/xyscope/bugs?from=app&lang=ru"
MAINTAINER = "Кафедра физики <physics@school.example>"
# A trailing slash, which the screenshots' addresses do not double.
SCREENSHOTS = "https://school.example/xyscope/снимки&экрана/"

FIRST = "Эту и множество других программ с исходниками, а также курсовые и лабораторные"


def configure(build, *options):
    return subprocess.run(["cmake", "-S", SOURCE, "-B", build, f"-DCMAKE_CXX_COMPILER={CXX}",
                           "-DCMAKE_BUILD_TYPE=Release", "-DXYSCOPE_BENCHMARKS=OFF", *options],
                          capture_output=True, text=True, errors="replace", timeout=300)


class ConfiguredAddressTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="xyscope-address-")
        self.addCleanup(self.tmp.cleanup)

    def test_a_configured_address_reaches_the_farewell_and_the_metainfo(self):
        build = os.path.join(self.tmp.name, "build")
        done = configure(build, "-DXYSCOPE_TESTS=ON", f"-DXYSCOPE_HOMEPAGE={HOMEPAGE}",
                         f"-DXYSCOPE_BUGTRACKER={BUGTRACKER}", f"-DXYSCOPE_MAINTAINER={MAINTAINER}",
                         f"-DXYSCOPE_SCREENSHOTS={SCREENSHOTS}")
        self.assertEqual(done.returncode, 0, done.stderr)
        done = subprocess.run(["cmake", "--build", build, "--target", "farewell_probe", "-j", "4"],
                              capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
        probe = subprocess.run([os.path.join(build, "tests", "farewell_probe")], capture_output=True, timeout=60)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        # Python's own cp866 codec, not the program's table.
        expected = (FIRST + "\n" + "работы Вы найдёте на сайте " + HOMEPAGE + "\n").encode("cp866")
        self.assertEqual(probe.stdout, expected)

        configured = os.path.join(build, "configured")
        meta = ET.parse(os.path.join(configured, "data", f"{APP}.metainfo.xml")).getroot()
        urls = {url.get("type"): url.text for url in meta.iter("url")}
        self.assertEqual(urls, {"homepage": HOMEPAGE, "bugtracker": BUGTRACKER})
        self.assertEqual([image.text for image in meta.iter("image")],
                         [SCREENSHOTS + "screenshot.png", SCREENSHOTS + "web-phone-portrait.png"])

        def text(*parts):
            with open(os.path.join(configured, *parts), encoding="utf-8") as f:
                return f.read()
        for page in (("man", "xyscope.1"), ("man", "ru", "xyscope.1"), ("man", "xyscope-render.1"),
                     ("man", "ru", "xyscope-render.1")):
            with self.subTest("/".join(page)):
                # roff writes a hyphen as \-; \: marks where a line may break.
                roff = text(*page).replace("\\:", "")
                self.assertIn(BUGTRACKER.replace("-", "\\-"), roff)
                self.assertIn(HOMEPAGE.replace("-", "\\-"), roff)

    def test_the_source_package_carries_the_addresses_given_to_package_sh(self):
        source = os.path.join(self.tmp.name, "source")
        for part in ("debian", "cmake"):
            shutil.copytree(os.path.join(SOURCE, part), os.path.join(source, part))
        done = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "debian_addresses.py"), "write", source,
                               f"-DXYSCOPE_HOMEPAGE={HOMEPAGE}", f"-DXYSCOPE_BUGTRACKER={BUGTRACKER}",
                               f"-DXYSCOPE_MAINTAINER={MAINTAINER}"], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)

        def text(*parts):
            with open(os.path.join(source, "debian", *parts), encoding="utf-8") as f:
                return f.read()
        self.assertIn(f"\nMaintainer: {MAINTAINER}\n", text("control"))
        self.assertIn(f"\nHomepage: {HOMEPAGE}\n", text("control"))
        self.assertIn(f"Upstream-Contact: {MAINTAINER}\n", text("copyright"))
        self.assertIn(f"Source: {HOMEPAGE}\n", text("copyright"))
        self.assertIn(f"\n -- {MAINTAINER}  ", text("changelog"))
        self.assertEqual(f"Bug-Database: {BUGTRACKER}\n", text("upstream", "metadata"))

    def test_every_accepted_value_is_written_as_itself_in_every_file_made_from_it(self):
        """Values that need care in C++ (trigraphs), XML (&), roff (\\, -,
        long lines), CMake (${...}, quotes, backslashes, semicolons) and the
        control files; each must read back as itself from each file."""
        # As long as the farewell allows, in stretches the manuals can break.
        long_homepage = "https://школа.example/" + ("я" * 29 + "/") * 6 + "я" * 26
        cases = [
            # homepage, bug tracker, maintainer
            ("https://school.example/a${CMAKE_SOURCE_DIR}??=x??/", "https://school.example/bugs?a=1&b=<2>"[:-6],
             'Школа "Лицей №1" <it@school.example>'),
            ("https://a-b.example/~x/-y_z+1#frag;2", "https://bugs.example/" + "/".join(["a" * 49] * 100),
             "Мари-Жанна O'Brien-Иванова <o.brien+xyscope@xn--80aaxgrpt.xn--p1ai>"),
            (long_homepage, "https://ошибки.example/список?класс=9&урок=лиссажу",
             "Лицей им. А.С. Пушкина <it@school.example>"),
        ]
        self.assertEqual(len(long_homepage), 228)
        for i, (homepage, bugtracker, maintainer) in enumerate(cases):
            with self.subTest(i=i, homepage=homepage[:40], maintainer=maintainer):
                build = os.path.join(self.tmp.name, f"ok{i}")
                done = configure(build, "-DXYSCOPE_TESTS=OFF", f"-DXYSCOPE_HOMEPAGE={homepage}",
                                 f"-DXYSCOPE_BUGTRACKER={bugtracker}", f"-DXYSCOPE_MAINTAINER={maintainer}")
                self.assertEqual(done.returncode, 0, done.stderr)
                self.check_cxx(build, homepage)
                configured = os.path.join(build, "configured")
                meta = ET.parse(os.path.join(configured, "data", f"{APP}.metainfo.xml")).getroot()
                self.assertEqual({url.get("type"): url.text for url in meta.iter("url")},
                                 {"homepage": homepage, "bugtracker": bugtracker})
                for page in ("xyscope.1", "xyscope-render.1", "ru/xyscope.1", "ru/xyscope-render.1"):
                    self.check_manual(os.path.join(configured, "man", page), homepage, bugtracker)
                self.check_debian(os.path.join(self.tmp.name, f"source{i}"), homepage, bugtracker, maintainer)

    def check_cxx(self, build, homepage):
        """The header compiles without a warning and holds the address."""
        probe = os.path.join(build, "probe.cpp")
        with open(probe, "w", encoding="utf-8") as f:
            f.write('#include <cstdio>\n#include "src/address.h"\nint main() { std::fputs(XYSCOPE_HOMEPAGE, stdout); }\n')
        binary = os.path.join(build, "probe")
        done = subprocess.run([CXX, "-std=c++20", "-Wall", "-Wextra", "-Wpedantic", "-Wconversion", "-Wtrigraphs",
                               "-Werror", "-I", os.path.join(build, "generated"), probe, "-o", binary],
                              capture_output=True, text=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(subprocess.run([binary], capture_output=True, check=True).stdout, homepage.encode())

    def check_manual(self, page, homepage, bugtracker):
        """man renders the page at 80 columns without a warning, and each
        address reads whole where it is given, if broken over lines."""
        done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], capture_output=True, timeout=60,
                              env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING=""))
        self.assertEqual((done.returncode, done.stderr.decode()), (0, ""), page)
        text = "".join(done.stdout.decode().split())
        for address in (homepage, bugtracker):
            self.assertIn(address, text, page)

    def check_debian(self, source, homepage, bugtracker, maintainer):
        """scripts/package.sh's writer puts the values into debian/ so that
        each file, and the control file of the .deb made from them, reads
        them back as they were given."""
        for part in ("debian", "cmake"):
            shutil.copytree(os.path.join(SOURCE, part), os.path.join(source, part))
        done = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts", "debian_addresses.py"), "write", source,
                               f"-DXYSCOPE_HOMEPAGE={homepage}", f"-DXYSCOPE_BUGTRACKER={bugtracker}",
                               f"-DXYSCOPE_MAINTAINER={maintainer}"], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)

        def field(path, name):
            """The field as dpkg's own parsers read it: dpkg-parsechangelog for
            the changelog, Dpkg::Control for the rest (first paragraph)."""
            if path.endswith("changelog"):
                argv = ["dpkg-parsechangelog", "-l", path, f"-S{name}"]
            else:
                argv = ["perl", "-MDpkg::Control::HashCore", "-e",
                        "my $c = Dpkg::Control::HashCore->new; $c->load($ARGV[0]) or exit 1;"
                        " binmode STDOUT; print $c->{$ARGV[1]} // die qq(no $ARGV[1]\\n)", path, name]
            done = subprocess.run(argv, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            return done.stdout.rstrip("\n")
        debian = os.path.join(source, "debian")
        self.assertEqual(field(os.path.join(debian, "control"), "Maintainer"), maintainer)
        self.assertEqual(field(os.path.join(debian, "control"), "Homepage"), homepage)
        self.assertEqual(field(os.path.join(debian, "changelog"), "Maintainer"), maintainer)
        self.assertEqual(field(os.path.join(debian, "copyright"), "Upstream-Contact"), maintainer)
        self.assertEqual(field(os.path.join(debian, "copyright"), "Source"), homepage)
        self.assertEqual(field(os.path.join(debian, "upstream", "metadata"), "Bug-Database"), bugtracker)
        # The .deb's own control file, as dpkg-gencontrol writes it from these.
        done = subprocess.run(["dpkg-gencontrol", "-pxyscope", "-O", "-Vshlibs:Depends=", "-Vmisc:Depends="],
                              cwd=source, capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        deb_control = os.path.join(source, "deb-control")
        with open(deb_control, "w", encoding="utf-8") as f:
            f.write(done.stdout)
        self.assertEqual(field(deb_control, "Maintainer"), maintainer)
        self.assertEqual(field(deb_control, "Homepage"), homepage)

    def test_configuring_refuses_an_address_the_farewell_cannot_hold(self):
        # 228 characters, in stretches that the manuals can break.
        longest = "https://" + ("я" * 29 + "/") * 7 + "я" * 10
        cases = [
            # variable, value, what the one message says
            ("XYSCOPE_HOMEPAGE", "https://example.org/€", "code page 866 cannot encode (€)"),
            ("XYSCOPE_HOMEPAGE", "https://日本.example", "code page 866 cannot encode (日本)"),
            ("XYSCOPE_HOMEPAGE", longest + "я", "is 229 characters long"),
            ("XYSCOPE_HOMEPAGE", "https://school example", "holds a space"),
            ("XYSCOPE_HOMEPAGE", "school.example", "is not a web address"),
            ("XYSCOPE_HOMEPAGE", 'https://school.example/"x"', "is not a web address"),
            ("XYSCOPE_BUGTRACKER", "mailto:bugs@school.example", "is not a web address"),
            ("XYSCOPE_SCREENSHOTS", "school.example/screenshots", "is not a web address"),
            ("XYSCOPE_MAINTAINER", "physics@school.example", 'is not "Name <address>"'),
            # Nothing any file could hold: not text, or a command to the terminal.
            ("XYSCOPE_BUGTRACKER", "https://school.example/\uFFFE", "not text"),
            ("XYSCOPE_BUGTRACKER", "https://school.example/\x1b[2J", "control character"),
            ("XYSCOPE_HOMEPAGE", "https://school.example/\u0085", "control character"),
            ("XYSCOPE_MAINTAINER", "Школа\r <it@school.example>", "control character"),
            ("XYSCOPE_BUGTRACKER", b"https://school.example/\xff", "not UTF-8"),
            # A stretch the manuals cannot break at 80 columns.
            ("XYSCOPE_BUGTRACKER", "https://school.example/" + "a" * 5000, "more than 60 bytes in a row"),
            # A name or an address that the control files' mail rules split or end.
            ("XYSCOPE_MAINTAINER", "Школа, Лицей <it@school.example>", "a name that a control file cannot carry"),
            ("XYSCOPE_MAINTAINER", "O\\Brien <it@school.example>", "a name that a control file cannot carry"),
            ("XYSCOPE_MAINTAINER", 'Школа "Лицей <it@school.example>', "a name that a control file cannot carry"),
            ("XYSCOPE_MAINTAINER", "Школа <it@школа.рф>", "in its xn-- form"),
            # A folder that the manuals and the page's desktop entry name as it is.
            ("CMAKE_INSTALL_PREFIX", "/opt/my school", "CMAKE_INSTALL_FULL_DATADIR holds more than"),
            ("CMAKE_INSTALL_DOCDIR", 'share/doc/x"y', "CMAKE_INSTALL_FULL_DOCDIR holds more than"),
        ]
        for i, (variable, value, message) in enumerate(cases):
            with self.subTest(f"{variable}={value[:40]}"):
                define = (f"-D{variable}=".encode() + value) if isinstance(value, bytes) else f"-D{variable}={value}"
                done = configure(os.path.join(self.tmp.name, f"bad{i}"), "-DXYSCOPE_TESTS=OFF", define)
                self.assertNotEqual(done.returncode, 0, "configuring went through")
                # CMake wraps its messages; read them as one line.
                said = " ".join(done.stderr.split())
                self.assertIn(message, said)
                self.assertTrue(variable.startswith("CMAKE_") or f"{variable} " in said, said)
                # A value that is not text never reaches the terminal.
                self.assertNotRegex(said, "[\x00-\x08\x0b-\x1f\x7f\x85\ufffe]")
        with self.subTest("the longest address that fits"):
            done = configure(os.path.join(self.tmp.name, "longest"), "-DXYSCOPE_TESTS=OFF",
                             f"-DXYSCOPE_HOMEPAGE={longest}")
            self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    CXX = sys.argv.pop(1)
    tools.require("address test", "cmake", groups=("build",))
    unittest.main(verbosity=2)
