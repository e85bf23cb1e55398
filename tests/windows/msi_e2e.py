#!/usr/bin/env python3
"""End-to-end tests of xyscope's installers and portable zip, under wine.

An installer's test makes a wine prefix of its own in its temporary folder,
64-bit for the x64 installer and 32-bit for the x86 one (as on a 32-bit PC),
and goes through what a school's IT does: a silent install, the installed
xyscope.exe run on Xvfb and compared with the golden frames and the
formulas, a newer installer over it, and a silent uninstall. The registry
is read from the prefix's own files once wineserver has written them.

Usage:
  msi_e2e.py BUILD WINBUILD TEST   BUILD is the Linux build (tests/xhelper),
                                   WINBUILD scripts/windows.sh's build-win
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.dont_write_bytecode = True  # a test writes nothing into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import wine_e2e  # noqa: E402
from wine_e2e import tools  # noqa: E402

ROOT = os.path.join(HERE, "..", "..")
UPGRADE_CODE = "{5B0B6C1E-7F3D-4E51-9C43-2A6F2E1D9A00}"
SHORTCUT = "Осциллограф X-Y.lnk"
PRODUCT_NAME = "xyscope (Осциллограф X-Y)"
UNINSTALL = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    raise SystemExit(f"{build}/CMakeCache.txt has no {name}")


def packed(guid):
    """A GUID as Windows Installer writes it in registry key names: each
    group's characters reversed, the last two groups byte by byte."""
    g = guid.strip("{}").replace("-", "")
    parts = [g[0:8], g[8:12], g[12:16]] + [g[i:i + 2] for i in range(16, 32, 2)]
    return "".join(p[::-1] for p in parts).upper()


def unescape(text):
    """A string as wine's registry files write it: \\x with up to 4 hex
    digits for a UTF-16 unit, and the usual backslash escapes."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def registry(path):
    """{key: {name: value text}} of one of wine's registry files."""
    keys, current = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                current = keys.setdefault(unescape(line[1:line.rindex("]")]), {})
            elif current is not None and line.startswith('"'):
                m = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
                if m:
                    value = m.group(2)
                    if value.startswith('"') and value.endswith('"'):
                        value = unescape(value[1:-1])
                    current[unescape(m.group(1))] = value
            elif current is not None and line.startswith("@="):
                current["@"] = line[2:]
    return keys


class InstallerTest(wine_e2e.WineCase):
    arch, prefix_arch, exe = "x64", "win64", "xyscope.exe"

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="xyscope-msi-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        wine_e2e.make_prefix(os.path.join(self.tmp, "wine"), self.prefix_arch)
        wine_e2e.WINE = wine_e2e.loader(os.path.join(WINBUILD, self.exe))
        self.prefix = os.path.join(self.tmp, "wine", "prefix")
        self.x = wine_e2e.XServer(self.screen)
        self.addCleanup(self.x.close)
        self.env = wine_e2e.wine_env(self.tmp, self.x.display)
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=self.env, timeout=60)
        self.version = cache_value(WINBUILD, "CMAKE_PROJECT_VERSION")
        self.homepage = cache_value(WINBUILD, "XYSCOPE_HOMEPAGE")

    # --- what the prefix holds -------------------------------------------

    def settle(self):
        """Waits for wineserver to end, so that the registry files are written."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=120, check=True)

    def files(self):
        drive = os.path.join(self.prefix, "drive_c")
        return {os.path.relpath(os.path.join(top, name), drive)
                for top, dirs, names in os.walk(drive) for name in dirs + names}

    def machine(self):
        return registry(os.path.join(self.prefix, "system.reg"))

    def everything(self):
        return {"system.reg": self.machine(), "user.reg": registry(os.path.join(self.prefix, "user.reg"))}

    def msiexec(self, *args):
        run = subprocess.run([wine_e2e.WINE, "msiexec", *args, "/qn"], env=self.env, capture_output=True, timeout=300,
                             stdin=subprocess.DEVNULL)
        self.assertEqual(run.returncode, 0, f"msiexec {' '.join(args)}: {run.stderr[-2000:]!r}")
        self.settle()

    def entries(self):
        """The uninstall entries of the machine's own registry view (never
        the 32-bit one on 64-bit Windows): {product code: values}."""
        return {key[len(UNINSTALL):]: values for key, values in self.machine().items()
                if key.startswith(UNINSTALL) and values.get("DisplayName", "").startswith("xyscope")}

    def installer(self, version):
        """An installer of this build's programs with another version, made
        as scripts/windows.sh makes its own."""
        out = os.path.join(self.tmp, f"xyscope-{version}-{self.arch}.msi")
        subprocess.run(["bash", os.path.join(ROOT, "packaging", "windows", "msi.sh"), self.arch, version,
                        self.homepage, os.path.join(WINBUILD, self.exe), out], check=True, timeout=120)
        return out

    # --- the test -------------------------------------------------------

    def test_silent_install_run_upgrade_and_uninstall(self):
        msi = os.path.join(WINBUILD, f"xyscope-{self.version}-{self.arch}.msi")
        self.assertTrue(os.path.isfile(msi), f"scripts/windows.sh builds {msi}")
        self.settle()
        files_before, registry_before = self.files(), self.everything()

        # A silent install for the whole machine.
        self.msiexec("/i", wine_e2e.windows_path(msi))
        installed = os.path.join(self.prefix, "drive_c", "Program Files", "xyscope")
        with open(os.path.join(installed, "xyscope.exe"), "rb") as got, \
                open(os.path.join(WINBUILD, self.exe), "rb") as built:
            self.assertEqual(got.read(), built.read(), "the installed xyscope.exe is the built one")
        with open(os.path.join(installed, "LICENSE.txt"), "rb") as f:
            self.assertTrue(f.read().startswith(b"MIT License\r\n"), "the licence, with CR LF")
        # The shortcut is made for all users (ALLUSERS=1); wine puts such a
        # shortcut in the user's own Start menu, Windows in the common one.
        menus = [os.path.join(self.prefix, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                              "Programs"),
                 *(os.path.join(self.prefix, "drive_c", "users", user, "AppData", "Roaming", "Microsoft",
                                "Windows", "Start Menu", "Programs")
                   for user in os.listdir(os.path.join(self.prefix, "drive_c", "users")))]
        links = [os.path.join(menu, SHORTCUT) for menu in menus if os.path.isfile(os.path.join(menu, SHORTCUT))]
        self.assertEqual(len(links), 1, f"one shortcut named {SHORTCUT} in {menus}")
        with open(links[0], "rb") as f:
            link = f.read()
        self.assertIn(b"C:\\Program Files\\xyscope\\xyscope.exe", link, "the shortcut starts the program")
        # The icon's place is in UTF-16: without its zero bytes it reads as ASCII.
        self.assertRegex(link.replace(b"\0", b""), rb"C:\\windows\\Installer\\\{[0-9A-F-]{36}\}\\xyscope\.ico",
                         "with xyscope's icon")
        properties = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True,
                                    check=True, timeout=60).stdout
        self.assertIn("ALLUSERS\t1\n", properties, "installed for the whole machine")
        entries = self.entries()
        self.assertEqual(len(entries), 1, entries)
        (code, entry), = entries.items()
        self.assertEqual((entry["DisplayName"], entry["DisplayVersion"], entry["URLInfoAbout"]),
                         (PRODUCT_NAME, self.version, self.homepage), "the entry under installed programs")
        self.assertIn(f"MsiExec.exe /X{code}", entry["UninstallString"])
        # A 64-bit package's registry values are in the 64-bit view.
        self.assertIn("Software\\xyscope", self.machine())
        self.assertNotIn("Software\\Wow6432Node\\xyscope", self.machine())

        # The installed program is exact.
        prog = self.start(["C:\\Program Files\\xyscope\\xyscope.exe"])
        self.assert_window_shows([], "the installed program's first frame", name="no-keys")
        self.keys("Left", "Up", "Up", "Up")
        self.assert_window_shows(["Left", "Up", "Up", "Up"], "the figure eight", name="Left_Up_Up_Up")
        self.keys("End", "End", "Right")
        self.assert_window_shows(["Left", "Up", "Up", "Up", "End", "End", "Right"], "after End End Right")
        self.keys("Escape")
        self.assert_exits(prog, 0, wine_e2e.FAREWELL_BYTES, "Esc")
        self.settle()

        # A newer installer replaces it: one version is left.
        major, minor, patch = (self.version.split(".") + ["0", "0"])[:3]
        newer = f"{major}.{minor}.{int(patch) + 1}"
        self.msiexec("/i", wine_e2e.windows_path(self.installer(newer)))
        entries = self.entries()
        self.assertEqual([entry["DisplayVersion"] for entry in entries.values()], [newer], "one version left")
        self.assertTrue(os.path.isfile(os.path.join(installed, "xyscope.exe")))
        (code, _), = entries.items()
        # The older one again is refused, and leaves the newer in place.
        older = subprocess.run([wine_e2e.WINE, "msiexec", "/i", wine_e2e.windows_path(msi), "/qn"], env=self.env,
                               capture_output=True, timeout=300, stdin=subprocess.DEVNULL)
        self.settle()
        self.assertNotEqual(older.returncode, 0, "an older installer over a newer one")
        self.assertEqual([entry["DisplayVersion"] for entry in self.entries().values()], [newer])

        # Uninstalled, as IT does it, by the product code: nothing of ours is
        # left, neither a file nor a registry key or value.
        self.msiexec("/x", code)
        # Windows Installer's own folder, which every Windows has, may stay.
        installer = os.path.join(self.prefix, "drive_c", "windows", "Installer")
        left = self.files() - files_before - ({"windows/Installer"} if not os.listdir(installer) else set())
        self.assertEqual(sorted(left), [], "files left behind")
        ours = re.compile("|".join(re.escape(mark) for mark in (
            "xyscope", "Осциллограф", UPGRADE_CODE.strip("{}"), packed(UPGRADE_CODE), code.strip("{}"),
            packed(code))), re.IGNORECASE)
        for hive, keys in self.everything().items():
            left = [f"{key}: {name}={value}" for key, values in keys.items()
                    for name, value in [("", ""), *values.items()]
                    if ours.search(key) or ours.search(name) or ours.search(value)]
            new_keys = set(keys) - set(registry_before[hive])
            self.assertEqual(left, [], f"{hive} keeps something of xyscope's")
            self.assertEqual(sorted(k for k in new_keys if ours.search(k)), [], hive)


class Installer32Test(InstallerTest):
    arch, prefix_arch, exe = "x86", "win32", "xyscope32.exe"


class PortableZipTest(unittest.TestCase):
    def test_the_zip_holds_both_programs_a_two_language_readme_and_the_licence(self):
        version = cache_value(WINBUILD, "CMAKE_PROJECT_VERSION")
        homepage = cache_value(WINBUILD, "XYSCOPE_HOMEPAGE")
        with zipfile.ZipFile(os.path.join(WINBUILD, f"xyscope-{version}-portable.zip")) as z:
            folder = f"xyscope-{version}/"
            self.assertEqual(sorted(z.namelist()), sorted(folder + name for name in (
                "", "xyscope.exe", "xyscope32.exe", "README.txt", "LICENSE.txt")))
            for name in ("xyscope.exe", "xyscope32.exe"):
                with open(os.path.join(WINBUILD, name), "rb") as built:
                    self.assertEqual(z.read(folder + name), built.read(), name)
            readme = z.read(folder + "README.txt")
            licence = z.read(folder + "LICENSE.txt")
        # Notepad on Windows 7 reads UTF-8 by its mark and wants CR LF.
        self.assertTrue(readme.startswith(b"\xef\xbb\xbf"), "the UTF-8 mark")
        for name, text in (("README.txt", readme), ("LICENSE.txt", licence)):
            self.assertNotRegex(text, rb"[^\r]\n", f"{name} ends every line in CR LF")
        text = readme.decode("utf-8-sig")
        self.assertIn("Осциллограф X-Y", text)
        self.assertIn("The X-Y oscilloscope", text)
        self.assertIn(homepage, text)
        self.assertNotIn("@HOMEPAGE@", text)
        self.assertTrue(licence.startswith(b"MIT License\r\n"))


class SigningTest(unittest.TestCase):
    """Signs copies of the programs and an installer with a certificate made
    here, as scripts/windows.sh --sign does, and verifies the signatures."""

    def test_signed_files_verify_and_a_changed_byte_breaks_the_signature(self):
        tmp = tempfile.mkdtemp(prefix="xyscope-sign-")
        self.addCleanup(shutil.rmtree, tmp, True)
        cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "2", "-subj", "/CN=xyscope test signer", "-addext",
                        "extendedKeyUsage=codeSigning"], check=True, capture_output=True, timeout=120)
        version = cache_value(WINBUILD, "CMAKE_PROJECT_VERSION")
        sign = os.path.join(ROOT, "packaging", "windows", "sign.sh")
        # Each with a text inside that the signature covers.
        description = "xyscope, the X-Y oscilloscope".encode("utf-16-le")  # in the version resource
        for name, inside in (("xyscope.exe", description), ("xyscope32.exe", description),
                             (f"xyscope-{version}-x86.msi", b"WIX_UPGRADE_DETECTED")):
            with self.subTest(name):
                path = os.path.join(tmp, name)
                shutil.copyfile(os.path.join(WINBUILD, name), path)
                unsigned = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path],
                                          capture_output=True, timeout=60)
                self.assertNotEqual(unsigned.returncode, 0, "the built file is not signed")
                subprocess.run(["bash", sign, path, cert, key, "xyscope", "https://xyscope.example.org"],
                               check=True, timeout=120)
                verify = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(verify.returncode, 0, verify.stdout + verify.stderr)
                self.assertIn("CN=xyscope test signer", verify.stdout)
                # One byte of the program changed: the signature no longer holds.
                with open(path, "r+b") as f:
                    data = bytearray(f.read())
                    at = data.index(inside)
                    data[at] ^= 0x20
                    f.seek(0)
                    f.write(data)
                broken = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path],
                                        capture_output=True, timeout=60)
                self.assertNotEqual(broken.returncode, 0, "a changed file fails verification")


def main():
    global BUILD, WINBUILD
    BUILD, WINBUILD = (os.path.abspath(a) for a in sys.argv[1:3])
    del sys.argv[1:3]
    tools.require("xyscope installers", "wixl", "msibuild", "msiinfo", "osslsigncode", "openssl", "zip",
                  groups=("windows",))
    tools.require("xyscope installers", "wine", "wineserver", groups=("wine",))
    tools.require("xyscope installers", "Xvfb", "xdotool", "xwininfo")
    if not os.path.isfile(os.path.join(WINBUILD, "xyscope32.exe")):
        if os.environ.get("CI") == "true":
            raise SystemExit(f"xyscope installers: no {WINBUILD}/xyscope32.exe: scripts/windows.sh builds it")
        print(f"xyscope installers: skipped: no {WINBUILD}/xyscope32.exe (bash scripts/windows.sh)")
        sys.exit(tools.SKIP)
    # The installed program is run as wine_e2e's tests run the built one.
    wine_e2e.use_builds(BUILD, WINBUILD)
    unittest.main(verbosity=2)


BUILD = WINBUILD = None

if __name__ == "__main__":
    main()
