"""The facts the tests share with each other, not with the code: the
palette and the key codes, from tests/data/palette.txt and keys.txt."""

import os

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def _rows(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return [line.split() for line in f if line.strip() and not line.startswith("#")]


def palette():
    """The 16 colours as 0xRRGGBB, by index."""
    rows = _rows("palette.txt")
    assert [int(r[0]) for r in rows] == list(range(16))
    return [int(r[1], 16) for r in rows]


def keys():
    """{name: (kind, code, sdl_scancode_name, browser_code)}."""
    return {r[0]: (r[1], int(r[2]), r[3], r[4]) for r in _rows("keys.txt")}
