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

FIRST = "Эту и множество других программ с исходниками, а также курсовые и лабораторные"


def configure(build, *options):
    return subprocess.run(["cmake", "-S", SOURCE, "-B", build, f"-DCMAKE_CXX_COMPILER={CXX}",
                           "-DCMAKE_BUILD_TYPE=Release", "-DXYSCOPE_BENCHMARKS=OFF", *options],
                          capture_output=True, text=True, timeout=300)


class ConfiguredAddressTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="xyscope-address-")
        self.addCleanup(self.tmp.cleanup)

    def test_a_configured_address_reaches_the_farewell_and_the_metainfo(self):
        build = os.path.join(self.tmp.name, "build")
        done = configure(build, "-DXYSCOPE_TESTS=ON", f"-DXYSCOPE_HOMEPAGE={HOMEPAGE}",
                         f"-DXYSCOPE_BUGTRACKER={BUGTRACKER}", f"-DXYSCOPE_MAINTAINER={MAINTAINER}")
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

        def text(*parts):
            with open(os.path.join(configured, *parts), encoding="utf-8") as f:
                return f.read()
        for page in (("man", "xyscope.1"), ("man", "ru", "xyscope.1"), ("man", "xyscope-render.1"),
                     ("man", "ru", "xyscope-render.1")):
            with self.subTest("/".join(page)):
                # roff writes a hyphen as \-.
                roff = text(*page)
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

    def test_configuring_refuses_an_address_the_farewell_cannot_hold(self):
        longest = "https://" + "я" * (255 - 27 - len("https://"))
        cases = [
            # variable, value, what the one message says
            ("XYSCOPE_HOMEPAGE", "https://example.org/€", "code page 866 cannot encode (€)"),
            ("XYSCOPE_HOMEPAGE", "https://日本.example", "code page 866 cannot encode (日本)"),
            ("XYSCOPE_HOMEPAGE", longest + "я", "is 229 characters long"),
            ("XYSCOPE_HOMEPAGE", "https://school example", "holds a space"),
            ("XYSCOPE_HOMEPAGE", "school.example", "is not a web address"),
            ("XYSCOPE_HOMEPAGE", 'https://school.example/"x"', "is not a web address"),
            ("XYSCOPE_BUGTRACKER", "mailto:bugs@school.example", "is not a web address"),
            ("XYSCOPE_MAINTAINER", "physics@school.example", 'is not "Name <address>"'),
        ]
        for i, (variable, value, message) in enumerate(cases):
            with self.subTest(f"{variable}={value[:40]}"):
                done = configure(os.path.join(self.tmp.name, f"bad{i}"), "-DXYSCOPE_TESTS=OFF", f"-D{variable}={value}")
                self.assertNotEqual(done.returncode, 0, "configuring went through")
                # CMake wraps its messages; read them as one line.
                said = " ".join(done.stderr.split())
                self.assertIn(f"{variable} ", said)
                self.assertIn(message, said)
        with self.subTest("the longest address that fits"):
            done = configure(os.path.join(self.tmp.name, "longest"), "-DXYSCOPE_TESTS=OFF",
                             f"-DXYSCOPE_HOMEPAGE={longest}")
            self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv.pop(1))
    CXX = sys.argv.pop(1)
    tools.require("address test", "cmake", groups=("build",))
    unittest.main(verbosity=2)
