#!/usr/bin/env python3
"""Every link of the docs that the package ships resolves where they are
installed. It installs this build into a temporary folder, reads each
Markdown file under share/doc/xyscope, and checks that each relative link
and picture names an installed file, and each #anchor a heading of it
(as a Markdown viewer makes anchors from headings). Web addresses are not
followed.

Usage: links_check.py BUILD_DIR
"""

import os
import re
import subprocess
import sys
import tempfile

LINK = re.compile(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)|<img\s[^>]*src=\"([^\"]+)\"")
FENCED = re.compile(r"```.*?```", re.S)


def anchors(text):
    """The anchors a Markdown viewer makes from the file's headings."""
    found = set()
    for line in FENCED.sub("", text).splitlines():
        heading = re.match(r"#{1,6}\s+(.*)", line)
        if heading:
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).replace("`", "").strip().lower())
            found.add(slug.replace(" ", "-"))
    return found


def headings_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    build = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory(prefix="xyscope-links-") as root:
        done = subprocess.run(["cmake", "--install", build, "--prefix", root], capture_output=True, text=True,
                              timeout=300)
        if done.returncode != 0:
            sys.exit(f"links: cmake --install failed:\n{done.stdout}{done.stderr}")
        doc = os.path.join(root, "share", "doc", "xyscope")
        pages = [os.path.join(d, name) for d, _, names in os.walk(doc) for name in names if name.endswith(".md")]
        if not pages:
            sys.exit(f"links: nothing installed in {doc}")
        for page in sorted(pages):
            where = os.path.relpath(page, doc)
            for match in LINK.finditer(FENCED.sub("", headings_text(page))):
                target = match.group(1) or match.group(2)
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, anchor = target.partition("#")
                file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                if not os.path.isfile(file):
                    problems.append(f"{where} links to {target}, which is not installed")
                    continue
                if anchor and file.endswith(".md") and anchor not in anchors(headings_text(file)):
                    problems.append(f"{where} links to {target}, but {os.path.relpath(file, doc)} has no such heading")
    for line in problems:
        print(f"links: {line}")
    if problems:
        sys.exit(1)


if __name__ == "__main__":
    main()
