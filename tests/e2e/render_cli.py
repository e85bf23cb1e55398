#!/usr/bin/env python3
"""xyscope-render as a new user meets it: good runs, help, and bad input.

Usage: render_cli.py BUILD_DIR [unittest arguments...]
"""

import os
import subprocess
import sys
import tempfile
import unittest

RENDER = None


def run(*args, cwd=None):
    return subprocess.run([RENDER, *args], capture_output=True, text=True, cwd=cwd, timeout=60)


class RenderCli(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="xyscope-render-")
        self.addCleanup(self.dir.cleanup)

    def files(self):
        return sorted(os.listdir(self.dir.name))

    def test_a_figure_is_written_and_its_labels_printed(self):
        out = os.path.join(self.dir.name, "fig.png")
        r = run("Left", "Left", "Up*3", "End*11", "--out", out, "--scale", "2")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.splitlines(), [
            '"Эталонный" сигнал на входе X: 100 SIN(1f+0*PI/12)',
            "Исследуемый сигнал на входе Y: -10 SIN(3f+3*PI/12)",
        ])
        with open(out, "rb") as f:
            head = f.read(26)
        self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(int.from_bytes(head[16:20], "big"), 1280)
        self.assertEqual(int.from_bytes(head[20:24], "big"), 960)
        self.assertEqual((head[24], head[25]), (4, 3), "4-bit indexed colour")
        self.assertEqual(self.files(), ["fig.png"])

    def test_help_lists_the_usage_and_key_names(self):
        r = run("--help")
        self.assertEqual(r.returncode, 0)
        self.assertIn("Usage: xyscope-render [KEY...] --out FILE.png [--scale K]", r.stdout)
        for name in ("Home", "PgDn", "F12", "Backspace", "NAME*N"):
            self.assertIn(name, r.stdout)

    def test_bad_input_gets_one_line_exit_2_and_no_file(self):
        out = os.path.join(self.dir.name, "fig.png")
        cases = [
            (["Hom", "--out", out], "unknown key"),
            (["Home*0", "--out", out], "bad count"),
            (["Home*many", "--out", out], "bad count"),
            (["Home", "--out", out, "--scale", "9"], "bad scale"),
            (["Home", "--out", out, "--scale"], "needs a value"),
            (["Home"], "missing --out"),
            (["Home", "--out", os.path.join(self.dir.name, "no", "such", "dir", "fig.png")], "cannot write"),
            (["Home", "--out", self.dir.name], "cannot write"),
            (["--colour", "red", "--out", out], "unknown option"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, "")
                lines = r.stderr.splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertTrue(lines[0].startswith("xyscope-render: "), lines[0])
                self.assertIn(message, lines[0])
                self.assertEqual(self.files(), [], "no output, not even a partial one")


if __name__ == "__main__":
    RENDER = os.path.join(os.path.abspath(sys.argv.pop(1)), "xyscope-render")
    unittest.main(verbosity=2)
