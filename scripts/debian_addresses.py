#!/usr/bin/env python3
"""The project's addresses in the debian/ files of a source tree.

  debian_addresses.py check SOURCE_DIR
      Fails, naming each one, unless debian/control (Maintainer, Homepage),
      the newest entry of debian/changelog, debian/copyright
      (Upstream-Contact, Source) and debian/upstream/metadata (Bug-Database)
      carry the addresses that cmake/ProjectAddress.cmake gives, with
      debian/addresses.cmake over its defaults where that file exists.
  debian_addresses.py write SOURCE_DIR -DXYSCOPE_...=VALUE ...
      Checks the values as configuring does (cmake/ProjectAddress.cmake
      refuses what no file made from them can hold) and writes them into
      those files and into debian/addresses.cmake, which debian/rules hands
      to both of its CMake builds.

scripts/package.sh writes a source package with other addresses this way,
and the packaging tests check the repository's debian/ and the written one.
"""

import os
import re
import subprocess
import sys
import tempfile

NAMES = ("XYSCOPE_HOMEPAGE", "XYSCOPE_BUGTRACKER", "XYSCOPE_SCREENSHOTS", "XYSCOPE_MAINTAINER")


def fail(message):
    raise SystemExit(f"debian_addresses: {message}")


def addresses(source, defines=()):
    """The four values as cmake/ProjectAddress.cmake sets them, after its
    checks; a refused value ends the process with CMake's message."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "addresses")
        argv = ["cmake", *defines, f"-DXYSCOPE_ADDRESS_OUT={out}"]
        init = os.path.join(source, "debian", "addresses.cmake")
        if os.path.exists(init) and not defines:
            argv.append(f"-DXYSCOPE_ADDRESS_INIT={init}")
        run = subprocess.run([*argv, "-P", os.path.join(source, "cmake", "ProjectAddress.cmake")],
                             capture_output=True, text=True)
        if run.returncode != 0:
            fail(" ".join(run.stderr.split()) or f"cmake exited with {run.returncode}")
        values = {}
        with open(out, encoding="ascii") as f:
            for line in f:
                name, _, hexed = line.rstrip("\n").partition(" ")
                values[name] = bytes.fromhex(hexed).decode("utf-8")
    return values


def first_paragraph_field(path, name):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.strip():
                break
            if line.startswith(name + ":"):
                return line[len(name) + 1:].strip()
    return None


def changelog_maintainer(source):
    run = subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"), "-SMaintainer"],
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"dpkg-parsechangelog: {run.stderr.strip()}")
    return run.stdout.strip()


def found(source):
    """{(file, field): value} as the debian/ files have them."""
    debian = os.path.join(source, "debian")
    return {
        ("debian/control", "Maintainer"): first_paragraph_field(os.path.join(debian, "control"), "Maintainer"),
        ("debian/control", "Homepage"): first_paragraph_field(os.path.join(debian, "control"), "Homepage"),
        ("debian/changelog", "Maintainer"): changelog_maintainer(source),
        ("debian/copyright", "Upstream-Contact"): first_paragraph_field(os.path.join(debian, "copyright"),
                                                                       "Upstream-Contact"),
        ("debian/copyright", "Source"): first_paragraph_field(os.path.join(debian, "copyright"), "Source"),
        ("debian/upstream/metadata", "Bug-Database"): first_paragraph_field(
            os.path.join(debian, "upstream", "metadata"), "Bug-Database"),
    }


WANTED = {
    ("debian/control", "Maintainer"): "XYSCOPE_MAINTAINER",
    ("debian/control", "Homepage"): "XYSCOPE_HOMEPAGE",
    ("debian/changelog", "Maintainer"): "XYSCOPE_MAINTAINER",
    ("debian/copyright", "Upstream-Contact"): "XYSCOPE_MAINTAINER",
    ("debian/copyright", "Source"): "XYSCOPE_HOMEPAGE",
    ("debian/upstream/metadata", "Bug-Database"): "XYSCOPE_BUGTRACKER",
}


def check(source):
    values = addresses(source)
    wrong = [f"{where} {field} is {have!r}, not {values[WANTED[where, field]]!r} ({WANTED[where, field]})"
             for (where, field), have in found(source).items() if have != values[WANTED[where, field]]]
    if wrong:
        fail("; ".join(wrong))


def replace_field(path, name, value, paragraph_only=True):
    """Sets field name of the first paragraph to value, keeping the rest."""
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for i, line in enumerate(lines):
        if paragraph_only and not line.strip():
            break
        if line.startswith(name + ":"):
            lines[i] = f"{name}: {value}\n"
            break
    else:
        fail(f"{path} has no {name} field")
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(lines)


def cmake_string(value):
    """value as a CMake quoted argument."""
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def write(source, defines):
    for define in defines:
        if not re.match(r"-D(XYSCOPE_HOMEPAGE|XYSCOPE_BUGTRACKER|XYSCOPE_SCREENSHOTS|XYSCOPE_MAINTAINER)(:STRING)?=", define):
            fail(f"{define.split('=')[0]}: only -DXYSCOPE_HOMEPAGE, -DXYSCOPE_BUGTRACKER, -DXYSCOPE_SCREENSHOTS and "
                 "-DXYSCOPE_MAINTAINER "
                 "go into the source package")
    values = addresses(source, defines)
    debian = os.path.join(source, "debian")
    replace_field(os.path.join(debian, "control"), "Maintainer", values["XYSCOPE_MAINTAINER"])
    replace_field(os.path.join(debian, "control"), "Homepage", values["XYSCOPE_HOMEPAGE"])
    replace_field(os.path.join(debian, "copyright"), "Upstream-Contact", values["XYSCOPE_MAINTAINER"])
    replace_field(os.path.join(debian, "copyright"), "Source", values["XYSCOPE_HOMEPAGE"])
    replace_field(os.path.join(debian, "upstream", "metadata"), "Bug-Database", values["XYSCOPE_BUGTRACKER"])
    changelog = os.path.join(debian, "changelog")
    with open(changelog, encoding="utf-8") as f:
        lines = f.readlines()
    for i, line in enumerate(lines):
        trailer = re.match(r"^ -- .*>  (.*)$", line.rstrip("\n"))
        if trailer:
            lines[i] = f" -- {values['XYSCOPE_MAINTAINER']}  {trailer.group(1)}\n"
            break
    with open(changelog, "w", encoding="utf-8") as f:
        f.writelines(lines)
    with open(os.path.join(debian, "addresses.cmake"), "w", encoding="utf-8") as f:
        f.write("# The addresses this source package was built with (scripts/package.sh -D...);\n"
                "# debian/rules gives them to CMake as its initial cache.\n")
        for name in NAMES:
            f.write(f'set({name} {cmake_string(values[name])} CACHE STRING "")\n')
    check(source)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("check", "write"):
        raise SystemExit("usage: debian_addresses.py check SOURCE_DIR | write SOURCE_DIR -DXYSCOPE_...=VALUE ...")
    if sys.argv[1] == "check":
        check(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3:])


if __name__ == "__main__":
    main()
