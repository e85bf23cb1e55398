#!/usr/bin/env python3
"""xyscope-render --wav: the two signals as sound, checked against their
formulas, computed here: X = sin(2 pi f t) on the left and
Y = (A/100) cos(m 2 pi f t + p pi/6) on the right, f = 220 Hz, clipped at
full scale, silent where Y gives no tone. The WAV is read with Python's own
wave module, not with the library that wrote it.

Usage: render_wav.py BUILD_DIR [unittest arguments...]
"""

import cmath
import math
import os
import stat
import subprocess
import sys
import tempfile
import unittest
import wave

RENDER = None
RATE = 48000
F = 220
FULL = 32767
PI6 = math.pi / 6

# Keys, and the Y settings they give (amplitude, multiplier, phase), worked
# out by hand from the keys: Home/End +-10, Left/Right +-1, Up/Down +-1 mod 12.
# `silent` is a word the note on standard error must hold, or None.
CASES = [
    ("the default ring", [], (100, 1, 0), None),
    ("a figure eight, an octave", ["Left", "Up*3"], (100, 2, 3), None),
    ("a fifth, smaller", ["Left*2", "End*3", "Up*5"], (70, 3, 5), None),
    ("m = 0, a constant", ["Right", "Up*2"], (100, 0, 2), "constant"),
    ("a negative m", ["Right*3", "Up*2"], (100, -2, 2), None),
    ("a negative A", ["End*15", "Left*2", "Down"], (-50, 3, 11), None),
    ("A = 0, a flat line", ["End*10"], (0, 1, 0), "amplitude 0"),
    ("an amplitude past the clip", ["Home*5", "Left"], (150, 2, 0), None),
    ("an amplitude wrapped to -32666, clipped and inverted", ["Home*3277", "Up*4"], (-32666, 1, 4), None),
    ("m = 90, 19800 Hz, still heard", ["Left*89", "Up"], (100, 90, 1), None),
    ("m = 91, 20020 Hz, above the audible range", ["Left*90"], (100, 91, 0), "20000 Hz"),
    ("m = -110, 24200 Hz, past half the sample rate", ["Right*111"], (100, -110, 0), "half the sample rate"),
]


def run(*args, **kwargs):
    kwargs.setdefault("capture_output", True)
    return subprocess.run([RENDER, *args], timeout=120, **kwargs)


def read_wav(path):
    with wave.open(path, "rb") as w:
        shape = (w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getcomptype())
        raw = w.readframes(w.getnframes())
    samples = memoryview(raw).cast("h")
    return shape, list(samples[0::2]), list(samples[1::2])


def dft(x, hz):
    """The complex amplitude of x's component at hz: for a cos(2 pi hz t + phi)
    that is a e^(i phi), exactly when hz falls on a bin."""
    n = len(x)
    w = -2j * math.pi * hz / RATE
    return 2 * sum(v * cmath.exp(w * k) for k, v in enumerate(x)) / n


def power(x):
    return sum(v * v for v in x) / len(x)


def wrapped(angle):
    return (angle + math.pi) % (2 * math.pi) - math.pi


class Sound(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="xyscope-wav-")
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def test_each_setting_sounds_as_its_formulas(self):
        # One second: f and every |m| f fall on whole bins.
        for name, keys, (a, m, p), silent in CASES:
            with self.subTest(name):
                out = self.path("y.wav")
                r = run(*keys, "--wav", out, "--seconds", "1", text=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout.splitlines()[1], f"Исследуемый сигнал на входе Y: {a} SIN({m}f+{p}*PI/12)",
                                 "the table's settings are the keys'")
                shape, left, right = read_wav(out)
                self.assertEqual(shape, (2, RATE, 2, "NONE"))
                self.assertEqual((len(left), len(right)), (RATE, RATE))
                # X: the whole of its power at f, a sine (a cosine's phase
                # -pi/2), at full scale.
                x = dft(left, F) / FULL
                self.assertGreater(abs(x) ** 2 / 2 / (power(left) / FULL**2), 0.9999, "X is the one tone f")
                self.assertAlmostEqual(abs(x), 1.0, delta=1e-3)
                self.assertLess(abs(wrapped(cmath.phase(x) + math.pi / 2)), 0.01, "X is a sine")
                self.assertEqual(max(map(abs, left)), FULL)
                if silent:
                    self.assertEqual(set(right), {0}, "Y is silent")
                    self.assertIn("silent", r.stderr)
                    self.assertIn(silent, r.stderr)
                    self.assertEqual(len(r.stderr.splitlines()), 1, r.stderr)
                    continue
                self.assertEqual(r.stderr, "")
                hz = abs(m) * F
                y = dft(right, hz) / FULL
                clipped = abs(a) > 100
                # Y's power lies at |m| f: all of it, or, clipped, the most
                # (a square wave keeps 81% in its first harmonic).
                share = abs(y) ** 2 / 2 / (power(right) / FULL**2)
                self.assertGreater(share, 0.8 if clipped else 0.9999, f"Y is the tone {hz} Hz")
                for other in (hz / 2, 2 * hz, hz + F):
                    if other < RATE / 2:
                        self.assertLess(abs(dft(right, other)) / FULL, 0.01, f"and nothing at {other} Hz")
                # Y's phase against X's sine: p pi/6, run backwards for a
                # negative m, and turned by pi for a negative A.
                expected = (1 if m > 0 else -1) * p * PI6 + (math.pi if a < 0 else 0)
                self.assertLess(abs(wrapped(cmath.phase(y) - expected)), 0.01, "Y's phase")
                # The channels' ratio: A/100 up to the clip, full scale past it.
                if clipped:
                    self.assertEqual(max(map(abs, right)), FULL)
                else:
                    self.assertAlmostEqual(abs(y) / abs(x), abs(a) / 100, delta=1e-3)
                # Each sample pair, 100 pixels to full scale about the
                # centre, within a pixel of the figure's curve at its moment
                # (clipped, the curve clipped at the screen's 100 pixels).
                worst = 0.0
                for k, (lv, rv) in enumerate(zip(left, right)):
                    angle = 2 * math.pi * F * k / RATE
                    cx = 100 * math.sin(angle)
                    cy = max(-100, min(100, a * math.cos(m * angle + p * PI6)))
                    worst = max(worst, math.hypot(100 * lv / FULL - cx, 100 * rv / FULL - cy))
                self.assertLess(worst, 1.0, "every sample pair lies on the curve")

    def test_five_seconds_by_default_and_seconds_sets_the_length(self):
        for args, frames in (([], 5 * RATE), (["--seconds", "0.5"], RATE // 2), (["--seconds", "0.001"], 48),
                             (["--seconds", "12.25"], 12 * RATE + RATE // 4)):
            with self.subTest(args=args):
                out = self.path("len.wav")
                r = run("Left", "--wav", out, *args)
                self.assertEqual(r.returncode, 0, r.stderr)
                with wave.open(out, "rb") as w:
                    self.assertEqual(w.getnframes(), frames)
                # The header's sizes are the file's own.
                self.assertEqual(os.path.getsize(out), 44 + 4 * frames)

    def test_the_end_of_a_long_sound_is_as_exact_as_its_start(self):
        out = self.path("long.wav")
        r = run("Left*2", "Up", "--wav", out, "--seconds", "300")
        self.assertEqual(r.returncode, 0, r.stderr)
        with wave.open(out, "rb") as w:
            w.setpos(w.getnframes() - RATE // 10)
            raw = memoryview(w.readframes(RATE // 10)).cast("h")
        start = 300 * RATE - RATE // 10
        for k in range(0, RATE // 10, 7):
            angle = 2 * math.pi * F * (start + k) / RATE
            self.assertLessEqual(abs(raw[2 * k] - FULL * math.sin(angle)), 1)
            self.assertLessEqual(abs(raw[2 * k + 1] - FULL * math.cos(3 * angle + PI6)), 1)

    def test_bad_input_gets_one_line_exit_2_and_no_file(self):
        out = self.path("s.wav")
        cases = [
            (["--wav", out, "--seconds", "0"], "bad length"),
            (["--wav", out, "--seconds", "-1"], "bad length"),
            (["--wav", out, "--seconds", "301"], "bad length"),
            (["--wav", out, "--seconds", "nan"], "bad length"),
            (["--wav", out, "--seconds", "inf"], "bad length"),
            (["--wav", out, "--seconds", "5s"], "bad length"),
            (["--wav", out, "--seconds"], "needs a value"),
            (["--wav", out, "--seconds", "1", "--seconds", "2"], "--seconds given twice"),
            (["--wav", out, "--wav", out], "--wav given twice"),
            (["--wav", ""], "--wav needs a file name"),
            (["--wav", out, "--out", self.path("f.png")], "give one of them"),
            (["--out", self.path("f.png"), "--seconds", "2"], "goes with --wav"),
            (["--wav", out, "--scale", "2"], "goes with --out"),
            (["Home"], "missing --out FILE.png or --wav FILE.wav"),
            (["--wav", self.path("no/such/s.wav")], "cannot write"),
            # A silent Y's note is for a sound that was written.
            (["Right", "--wav", self.path("no/such/s.wav")], "cannot write"),
            (["--wav", self.dir.name], "cannot write"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                r = run(*args, text=True)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, "")
                lines = r.stderr.splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertTrue(lines[0].startswith("xyscope-render: "), lines[0])
                self.assertIn(message, lines[0])
                self.assertEqual(os.listdir(self.dir.name), [], "no output, not even a partial one")

    def test_the_sound_goes_where_the_path_leads_as_the_picture_does(self):
        real = self.path("real.wav")
        with open(real, "w") as f:
            f.write("old")
        os.chmod(real, 0o640)
        os.symlink("real.wav", self.path("link.wav"))
        r = run("--wav", self.path("link.wav"), "--seconds", "0.1")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.islink(self.path("link.wav")), "the link stays a link")
        self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o640, "the old file's permissions stay")
        with wave.open(real, "rb") as w:
            self.assertEqual(w.getnframes(), RATE // 10)
        # A new file gets what the umask allows, no more.
        old = os.umask(0o027)
        try:
            r = run("--wav", self.path("new.wav"), "--seconds", "0.1")
        finally:
            os.umask(old)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("new.wav")).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["link.wav", "new.wav", "real.wav"], "no temporary file left")

    def test_the_sound_can_be_piped_with_the_labels_on_stderr(self):
        r = run("Left", "Up*3", "--wav", "-", "--seconds", "0.1", cwd=self.dir.name)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.decode().splitlines()[1], "Исследуемый сигнал на входе Y: 100 SIN(2f+3*PI/12)")
        self.assertTrue(r.stdout.startswith(b"RIFF") and r.stdout[8:12] == b"WAVE")
        self.assertEqual(len(r.stdout), 44 + 4 * RATE // 10, "the whole file and nothing after it")
        self.assertEqual(os.listdir(self.dir.name), [])

    def test_help_tells_the_sound_and_its_formulas(self):
        r = run("--help", text=True)
        self.assertEqual(r.returncode, 0)
        for text in ("--wav FILE.wav [--seconds S]", "Y = A/100 cos(m 2 pi f t + p pi/6)", "f = 220 Hz", "20 kHz"):
            self.assertIn(text, r.stdout)


if __name__ == "__main__":
    RENDER = os.path.join(os.path.abspath(sys.argv.pop(1)), "xyscope-render")
    unittest.main(verbosity=2)
