"""Frames from the formulas, and the golden frames a person has checked.

xyscope-render shares the program's code, so a fault in that code would
pass any test that trusts it. Everything here is written from what the
program must do, apart from that code: the key table, the two label lines
(spelled out), the 629 dots (X sine, Y cosine, a phase step of pi/6), the
8x8 font's glyphs (read from the font's data file), and a PNG reader and
writer. tests/data/expected/ keeps a few of these frames as indexed PNGs,
each looked at by a person; make_expected.py writes the candidates, and the
unit test `golden` holds these formulas to the checked files.
"""

import math
import os
import re
import struct
import time
import zlib

import facts

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXPECTED = os.path.join(ROOT, "tests", "data", "expected")
W, H = 640, 480
BLACK, GREEN, WHITE = 0, 10, 15
PALETTE = facts.palette()
INDEX_OF = {rgb: i for i, rgb in enumerate(PALETTE)}

# The golden frames: file name (named for the keys, as xyscope-render takes
# them), the keys, and what a person checked in the picture.
GOLDEN = {
    "no-keys": ([], "the ring: radius 100 around (300, 150), first dot (300, 250)"),
    "Left": (["Left"], "the parabola y = 250 - (x - 300)^2 / 50, x from 201 to 399, top at y = 51"),
    "Left_Up_Up_Up": (["Left", "Up", "Up", "Up"], "the figure eight: x = sin t, y = -sin 2t, two lobes"),
    "Home-x10": (["Home"] * 10, "amplitude 200: 29 dots over the label rows, 143 above the screen"),
    "Home-x3277": (["Home"] * 3277, "amplitude 100 + 32770 wraps to -32666; a few dots near x = 201, 399"),
}


def golden_path(name):
    return os.path.join(EXPECTED, name + ".png")


class Settings:
    """The Y signal; X is fixed at amplitude 100, multiplier 1, phase 0."""

    def __init__(self, amplitude_y=100, multiplier_y=1, phase_y=0):
        self.amplitude_y, self.multiplier_y, self.phase_y = amplitude_y, multiplier_y, phase_y

    def key(self, name):
        """Applies one key as the program must: Home/End +-10, Left +1, Right -1
        (16-bit, wrapping), Up/Down the phase index round 0..11; others nothing."""
        def wrap(v):
            return (v + 0x8000) % 0x10000 - 0x8000
        if name == "Home":
            self.amplitude_y = wrap(self.amplitude_y + 10)
        elif name == "End":
            self.amplitude_y = wrap(self.amplitude_y - 10)
        elif name == "Left":
            self.multiplier_y = wrap(self.multiplier_y + 1)
        elif name == "Right":
            self.multiplier_y = wrap(self.multiplier_y - 1)
        elif name == "Up":
            self.phase_y = 0 if self.phase_y == 11 else self.phase_y + 1
        elif name == "Down":
            self.phase_y = 11 if self.phase_y == 0 else self.phase_y - 1
        return self

    def __eq__(self, other):
        return vars(self) == vars(other)

    def __repr__(self):
        return f"Settings({self.amplitude_y}, {self.multiplier_y}, {self.phase_y})"


def after(keys):
    s = Settings()
    for k in keys:
        s.key(k)
    return s


LINE_1 = "\"Эталонный\" сигнал на входе X: 100 SIN(1f+0*PI/12)"


def labels(s):
    """The two label lines, as the user reads them."""
    return [LINE_1, f"Исследуемый сигнал на входе Y: {s.amplitude_y} SIN({s.multiplier_y}f+{s.phase_y}*PI/12)"]


def dots(s):
    """The 629 dots before clipping: the angle accumulates 0.01 up to 2*pi,
    offsets truncate toward zero, coordinates keep their low 16 bits."""
    def coord(centre, offset):
        return (centre + int(offset) + 0x8000) % 0x10000 - 0x8000
    out, t = [], 0.0
    while t <= 6.2831853072:
        x = coord(300, 100 * math.sin(1 * t + 0 * 0.5235987756))
        y = coord(150, s.amplitude_y * math.cos(s.multiplier_y * t + s.phase_y * 0.5235987756))
        out.append((x, y))
        t += 0.01
    return out


_FONT = None


def font():
    """256 glyphs of 8 rows, bit 7 the leftmost pixel, from the font's data."""
    global _FONT
    if _FONT is None:
        with open(os.path.join(ROOT, "platform", "core", "font8x8_data.inc"), encoding="utf-8") as f:
            rows = re.findall(r"\{\{([^}]*)\}\}", f.read())
        _FONT = [[int(v, 16) for v in r.split(",")] for r in rows]
        assert len(_FONT) == 256 and all(len(g) == 8 for g in _FONT)
    return _FONT


def frame(s):
    """The whole 640x480 frame: black, the labels in white at (0, 300) and
    (0, 310), then the dots in light green over them."""
    px = [BLACK] * (W * H)
    glyphs = font()
    for top, text in zip((300, 310), labels(s)):
        for i, byte in enumerate(text.encode("cp866")):
            for row, bits in enumerate(glyphs[byte]):
                for col in range(8):
                    if bits & (0x80 >> col):
                        px[(top + row) * W + i * 8 + col] = WHITE
    for x, y in dots(s):
        if 0 <= x < W and 0 <= y < H:
            px[y * W + x] = GREEN
    return px


def read_png_rows(path):
    """Decodes a non-interlaced 8-bit or 4-bit PNG: (width, height, colour
    type, depth, palette as 0xRRGGBB, unfiltered rows as bytearrays)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, plte = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body[:13])
            assert interlace == 0
        elif kind == b"PLTE":
            plte = [body[i] << 16 | body[i + 1] << 8 | body[i + 2] for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, colour, depth, plte, rows


def read_png(path):
    """An indexed PNG as (width, height, palette indices of our palette)."""
    width, height, colour, depth, plte, lines = read_png_rows(path)
    assert colour == 3 and depth in (4, 8), (path, colour, depth)
    px = []
    for line in lines:
        values = [v for byte in line for v in (byte >> 4, byte & 15)][:width] if depth == 4 else list(line)
        px.extend(INDEX_OF[plte[v]] for v in values)
    return width, height, px


def write_png(path, px, width=W, height=H):
    """A 4-bit indexed PNG with the 16-colour palette."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        row = px[y * width:(y + 1) * width] + [0]
        raw.extend(row[i] << 4 | row[i + 1] for i in range(0, width, 2))
    plte = b"".join(bytes(((c >> 16) & 255, (c >> 8) & 255, c & 255)) for c in PALETTE)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0)) +
                chunk(b"PLTE", plte) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def golden(name):
    """The checked frame of that name, as palette indices."""
    w, h, px = read_png(golden_path(name))
    assert (w, h) == (W, H), name
    return px


def first_difference(actual, expected):
    """'' when the frames agree, else how many pixels differ and the first."""
    diff = [(i % W, i // W, a, e) for i, (a, e) in enumerate(zip(actual, expected)) if a != e]
    if len(actual) != len(expected):
        return f"sizes differ: {len(actual)} against {len(expected)} pixels"
    return "" if not diff else f"{len(diff)} pixels differ, first (x, y, got, expected) {diff[:3]}"


def scaled_rgb(pixels, scale):
    """A frame of palette indices as RGB bytes, each pixel a scale x scale block."""
    colours = [bytes(((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255)) * scale for rgb in PALETTE]
    return b"".join(b"".join(colours[p] for p in pixels[y * W:(y + 1) * W]) * scale for y in range(H))


def assert_window_shows(test, grab, expected, scale, what, timeout, pause):
    """Waits until grab() (width, height, RGB bytes) is exactly expected, every
    pixel; fails the test on the first pixel that still differs at timeout."""
    deadline = time.monotonic() + timeout
    while True:
        ww, wh, body = grab()
        test.assertEqual((ww, wh), (W * scale, H * scale), "the window opens at the start scale")
        if body == expected:
            return
        if time.monotonic() > deadline:
            first = next(i for i in range(0, len(body), 3) if body[i:i + 3] != expected[i:i + 3])
            test.fail(f"{what}: window pixel ({first // 3 % ww}, {first // 3 // ww}) differs")
        time.sleep(pause)


def main(argv):
    """golden.py OUT.png [KEY...]: writes the formulas' frame after the keys
    (names as xyscope-render takes them, NAME*N for N presses)."""
    if not argv:
        raise SystemExit("usage: golden.py OUT.png [KEY...]")
    keys = []
    for arg in argv[1:]:
        name, _, count = arg.partition("*")
        keys += [name] * (int(count) if count else 1)
    write_png(argv[0], frame(after(keys)))


if __name__ == "__main__":
    import sys
    main(sys.argv[1:])
