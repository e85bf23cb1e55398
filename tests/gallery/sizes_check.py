#!/usr/bin/env python3
"""Every size the docs state is the size of the file it names. A paragraph
of README.md, README.ru.md or docs/*.md (but docs/performance.md, whose
figures are a bench run's) that gives a size in KB names, before it, the
file it means: xyscope.html, xyscope.exe, xyscope32.exe, or the gallery's
PNGs. The page is stated to the nearest 5 KB, the gallery's frames together
to the nearest 1 KB (1 KB = 1024 bytes). The .exe files are held to a tenth
either way: their size follows the mingw-w64 release, and Debian 13's makes
xyscope.exe some 9% larger than Debian 12's.

Outside CI, a file that is not built is passed over (exit 77 when none is).

Usage: sizes_check.py SOURCE_DIR PAGE WINDOWS_BUILD_DIR
"""

import glob
import os
import re
import sys

SIZE = re.compile(r"(\d+)\s*(?:KB|КБ)")
# Longest first, so that xyscope32.exe is not read as xyscope.exe's.
NAMES = ("xyscope32.exe", "xyscope.exe", "xyscope.html", "PNG")


def docs(source):
    paths = [os.path.join(source, "README.md"), os.path.join(source, "README.ru.md")]
    paths += sorted(p for p in glob.glob(os.path.join(source, "docs", "*.md"))
                    if os.path.basename(p) != "performance.md")
    return paths


def statements(text):
    """(name, stated KB) for each size, with the file named last before it
    in its paragraph (None when there is none)."""
    for paragraph in re.split(r"\n\s*\n", text):
        for size in SIZE.finditer(paragraph):
            before = paragraph[:size.start()]
            named = [(before.rfind(name), name) for name in NAMES if name in before]
            yield (max(named)[1] if named else None), int(size.group(1)), " ".join(size.group(0).split())


def main():
    source, page, windows = sys.argv[1:4]
    files = {
        "xyscope.html": ([page], 5),
        "xyscope.exe": ([os.path.join(windows, "xyscope.exe")], None),
        "xyscope32.exe": ([os.path.join(windows, "xyscope32.exe")], None),
        "PNG": (sorted(glob.glob(os.path.join(source, "docs", "gallery", "*.png"))), 1),
    }
    ci = os.environ.get("CI") == "true"
    problems, checked, missing = [], 0, set()
    for path in docs(source):
        where = os.path.relpath(path, source)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for name, stated, phrase in statements(text):
            if name is None:
                problems.append(f"{where} gives a size ({phrase}) in a paragraph that names none of "
                                f"{', '.join(NAMES)}")
                continue
            paths, step = files[name]
            if not paths or not all(os.path.exists(p) for p in paths):
                missing.add(name)
                continue
            size = sum(os.path.getsize(p) for p in paths)
            checked += 1
            if step is None:
                if abs(stated * 1024 - size) > size / 10:
                    problems.append(f"{where} says {phrase} for {name}, which is {size} bytes: "
                                    f"more than a tenth off")
                continue
            want = step * round(size / 1024 / step)
            if stated != want:
                problems.append(f"{where} says {phrase} for {name}, which is {size} bytes: "
                                f"{want} to the nearest {step} KB")
    for name in sorted(missing):
        message = f"sizes: {name} is not built, so its stated size is not checked (scripts/web.sh, scripts/windows.sh)"
        if ci:
            problems.append(message)
        else:
            print(message)
    for line in problems:
        print(f"sizes: {line}")
    if problems:
        sys.exit(1)
    if not checked:
        sys.exit(77)


if __name__ == "__main__":
    main()
