#!/usr/bin/env python3
"""The committed gallery (docs/gallery.md, docs/gallery.ru.md and
docs/gallery/*.png) is what scripts/gallery.sh makes now: it runs the script
with this build's xyscope-render into a temporary folder and compares. The
pages must match byte for byte, the frames pixel for pixel (and be indexed
PNGs, as the renderer writes them), the folder must hold no frame the
table has dropped, and both READMEs must give the frames' total size. The gallery is documentation; the golden frames are what
hold the renderer to the truth.

Usage: gallery_check.py SOURCE_DIR XYSCOPE_RENDER
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xyscope_e2e import read_png_indices  # noqa: E402

# The sixteen frames are about 2 KB each; a frame many times that size
# would mean the renderer stopped writing small indexed PNGs.
MOST_BYTES = 64 * 1024


def colour_type(path):
    """The PNG's colour type from its header: 3 is indexed."""
    with open(path, "rb") as f:
        return f.read(26)[25]


def main():
    source, render = sys.argv[1], sys.argv[2]
    committed = os.path.join(source, "docs")
    problems = []
    with tempfile.TemporaryDirectory(prefix="xyscope-gallery-") as fresh:
        made = subprocess.run(["bash", os.path.join(source, "scripts", "gallery.sh"), "--render", render,
                               "--out", fresh], capture_output=True, text=True, timeout=300)
        if made.returncode != 0:
            sys.exit(f"gallery: scripts/gallery.sh failed:\n{made.stdout}{made.stderr}")
        for page in ("gallery.md", "gallery.ru.md"):
            with open(os.path.join(fresh, page), "rb") as f:
                want = f.read()
            try:
                with open(os.path.join(committed, page), "rb") as f:
                    got = f.read()
            except OSError as err:
                problems.append(f"docs/{page} is missing ({err.strerror})")
                continue
            if got != want:
                problems.append(f"docs/{page} is not what scripts/gallery.sh writes now")
        frames = sorted(os.listdir(os.path.join(fresh, "gallery")))
        kept = sorted(os.listdir(os.path.join(committed, "gallery"))) if os.path.isdir(
            os.path.join(committed, "gallery")) else []
        for name in sorted(set(kept) - set(frames)):
            problems.append(f"docs/gallery/{name} is not in the table of scripts/gallery.sh")
        total = 0
        for name in frames:
            path = os.path.join(committed, "gallery", name)
            if not os.path.exists(path):
                problems.append(f"docs/gallery/{name} is missing")
                continue
            total += os.path.getsize(path)
            if colour_type(path) != 3:
                problems.append(f"docs/gallery/{name} is not an indexed PNG")
            elif read_png_indices(path) != read_png_indices(os.path.join(fresh, "gallery", name)):
                problems.append(f"docs/gallery/{name} is not the frame that scripts/gallery.sh draws now")
        if total > MOST_BYTES:
            problems.append(f"the gallery's frames take {total} bytes, more than {MOST_BYTES}")
        # Each README states the total, rounded to a kilobyte.
        kb = round(total / 1024)
        for readme, unit in (("README.md", "KB"), ("README.ru.md", "КБ")):
            with open(os.path.join(source, readme), encoding="utf-8") as f:
                if f"{kb} {unit}" not in f.read():
                    problems.append(f"{readme} does not give the gallery's size as {kb} {unit}")
    for line in problems:
        print(f"gallery: {line}")
    if problems:
        print("gallery: run bash scripts/gallery.sh and commit docs/gallery*")
        sys.exit(1)
    print(f"gallery: {len(frames)} frames and both pages are up to date ({total} bytes of PNG)")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    main()
