#!/usr/bin/env python3
"""Writes candidate golden frames from the formulas (tests/golden.py), never
from the program. A person looks at each candidate before it replaces the
file in tests/data/expected/: the shape, the labels, the dots named in
golden.GOLDEN.

Usage: make_expected.py OUT_DIR
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import golden  # noqa: E402

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, (keys, what) in golden.GOLDEN.items():
    path = os.path.join(out, name + ".png")
    golden.write_png(path, golden.frame(golden.after(keys)))
    print(f"{path}: {what}")
