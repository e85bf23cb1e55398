#!/usr/bin/env python3
"""Checks a frame that xyscope-render wrote against the formulas: black
screen, the light-green dots exactly where x = 300 + trunc(100 sin t) and
y = 150 + trunc(AY cos(MY t + PY pi/6)) put them, white label text on the
two label rows and nothing else.

Usage: check_png.py FILE.png AMPLITUDE_Y MULTIPLIER_Y PHASE_Y
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from xyscope_e2e import H, W, figure_dots, read_png_indices  # noqa: E402

BLACK, LIGHT_GREEN, WHITE = 0, 10, 15
LABEL_ROWS = range(300, 318)


def problems(path, amplitude_y, multiplier_y, phase_y):
    width, height, pixels = read_png_indices(path)
    if (width, height) != (W, H):
        return [f"the picture is {width}x{height}, not {W}x{H}"]
    dots = {(x, y) for x, y in figure_dots(amplitude_y, multiplier_y, phase_y) if 0 <= x < W and 0 <= y < H}
    found = []
    for y in range(H):
        for x in range(W):
            got = pixels[y * W + x]
            if (x, y) in dots:
                want = {LIGHT_GREEN}
            elif y in LABEL_ROWS:
                want = {BLACK, WHITE}
            else:
                want = {BLACK}
            if got not in want:
                found.append(f"pixel ({x}, {y}) has colour {got}, expected {sorted(want)}")
    if not any(pixels[y * W + x] == WHITE for y in LABEL_ROWS for x in range(W)):
        found.append("no label text on rows 300 to 317")
    return found


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    found = problems(sys.argv[1], *(int(v) for v in sys.argv[2:]))
    for line in found[:5]:
        print(f"check_png: {line}", file=sys.stderr)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
