#!/usr/bin/env python3
"""Draws xyscope's icon: a figure eight on a dark oscilloscope screen with a
faint graticule. Writes the scalable SVG, a pixel-aligned SVG for each of 32,
48 and 256 px (rendered with rsvg-convert from librsvg2-bin), and the 16 px
PNG pixel by pixel, since no outline survives that size; and the Windows
.ico that holds the four PNGs.

The PNGs are committed; run this only to change the icon, and look at every
size before committing:  python3 data/icons/make-icons.py
"""
import math
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "io.github.xyscope.Xyscope"
BEZEL, SCREEN, GRATICULE, TRACE, GLOW = "#3a3f44", "#06140a", "#1e4a2a", "#7dff7d", "#55ff55"


def svg(size, pen, glow, grid_width, comment):
    """The icon on a size x size canvas, lines on whole pixels where they can be."""
    s = size / 16
    inset = round(s)  # the bezel
    cells = [round(inset + (size - 2 * inset) * k / 3) for k in (1, 2)]
    lines = "".join(f'<path d="M{p + 0.5 * (grid_width % 2)},{inset} V{size - inset} '
                    f'M{inset},{p + 0.5 * (grid_width % 2)} H{size - inset}"/>' for p in cells)
    c, ax, ay = size / 2, size * 0.33, size * 0.2
    pts = [(c + ax * math.sin(2 * math.pi * i / 96), c - ay * math.sin(4 * math.pi * i / 96)) for i in range(96)]
    d = "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in pts) + " Z"
    halo = (f'<path d="{d}" fill="none" stroke="{GLOW}" stroke-opacity="0.35" stroke-width="{glow}" '
            f'stroke-linejoin="round"/>\n  ') if glow else ""
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- {comment} -->
<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
  <rect x="0" y="0" width="{size}" height="{size}" rx="{size * 0.14:.2f}" fill="{BEZEL}"/>
  <rect x="{inset}" y="{inset}" width="{size - 2 * inset}" height="{size - 2 * inset}" rx="{size * 0.09:.2f}" fill="{SCREEN}"/>
  <g stroke="{GRATICULE}" stroke-width="{grid_width}" fill="none">{lines}</g>
  {halo}<path d="{d}" fill="none" stroke="{TRACE}" stroke-width="{pen}" stroke-linejoin="round"/>
</svg>
'''


def png(path, rows):
    """Writes RGBA rows as a PNG."""
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon16():
    """The 16 px icon: a 1 px bezel, graticule lines between three 4 px cells,
    and the figure eight drawn as a 12 x 6 pixel trace crossing in a 2 x 2 dot."""
    rgba = lambda h: tuple(int(h[i:i + 2], 16) for i in (1, 3, 5)) + (255,)
    grid = [[rgba(SCREEN)] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            if x in (5, 10) or y in (5, 10):
                grid[y][x] = rgba(GRATICULE)
            if x in (0, 15) or y in (0, 15):
                grid[y][x] = rgba(BEZEL)
    for x, y in ((0, 0), (15, 0), (0, 15), (15, 15)):
        grid[y][x] = (0, 0, 0, 0)
    left_lobe = [(3, 5), (4, 5), (5, 5), (6, 6), (2, 6), (2, 7), (2, 8), (2, 9), (3, 10), (4, 10), (5, 10), (6, 9),
                 (7, 7), (7, 8)]
    for x, y in left_lobe:
        grid[y][x] = grid[y][15 - x] = rgba(TRACE)
    return grid


def main():
    with open(os.path.join(HERE, f"{NAME}.svg"), "w") as f:
        f.write(svg(256, 18, 34, 6, "xyscope's icon: a figure eight on a dark oscilloscope screen."))
    png(os.path.join(HERE, "16x16", f"{NAME}.png"), icon16())
    for size, pen, glow, grid in ((32, 2.5, 0, 1), (48, 3.5, 6, 1), (256, 18, 34, 6)):
        source = os.path.join("/tmp", f"xyscope-icon-{size}.svg")
        with open(source, "w") as f:
            f.write(svg(size, pen, glow, grid, f"xyscope's icon at {size} px."))
        out = os.path.join(HERE, f"{size}x{size}", f"{NAME}.png")
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), source, "-o", out], check=True)
        os.remove(source)
    ico(os.path.join(HERE, f"{NAME}.ico"), [os.path.join(HERE, f"{n}x{n}", f"{NAME}.png") for n in (16, 32, 48, 256)])


def ico(path, pngs):
    """The Windows icon file: the PNGs as they are, one entry each (Windows
    reads PNG entries since Vista)."""
    images = [open(p, "rb").read() for p in pngs]
    offset = 6 + 16 * len(images)
    head = struct.pack("<HHH", 0, 1, len(images))
    for data in images:
        width, height = struct.unpack(">II", data[16:24])
        head += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(head + b"".join(images))


if __name__ == "__main__":
    main()
