#!/usr/bin/env python3
"""The golden frames hold what a person checked in them, by hand-written
values; the formulas of tests/golden.py give exactly those frames, so the
tests that compute frames from the formulas stand on checked ground."""

import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import facts  # noqa: E402
import golden  # noqa: E402


def lit(px, colour=golden.GREEN):
    return [(i % golden.W, i // golden.W) for i, p in enumerate(px) if p == colour]


class GoldenFramesTest(unittest.TestCase):
    def test_the_formulas_give_every_checked_frame_pixel_for_pixel(self):
        for name, (keys, _) in golden.GOLDEN.items():
            with self.subTest(name):
                self.assertEqual(golden.first_difference(golden.frame(golden.after(keys)), golden.golden(name)), "")

    def test_every_checked_frame_is_black_green_dots_and_white_labels_in_the_label_rows(self):
        for name in golden.GOLDEN:
            with self.subTest(name):
                px = golden.golden(name)
                self.assertLessEqual(set(px), {0, 10, 15})
                white_rows = {y for _, y in lit(px, golden.WHITE)}
                self.assertEqual((min(white_rows), max(white_rows)), (300, 317), "8x8 glyphs, lines 10 apart")

    def test_the_default_ring_has_radius_100_about_300_150(self):
        dots = lit(golden.golden("no-keys"))
        radii = [math.hypot(x - 300, y - 150) for x, y in dots]
        self.assertGreaterEqual(min(radii), 98.5)
        self.assertLessEqual(max(radii), 100.0)
        self.assertIn((300, 250), dots, "the first dot, straight below the centre")
        self.assertEqual((min(x for x, _ in dots), max(x for x, _ in dots)), (201, 399))
        self.assertEqual((min(y for _, y in dots), max(y for _, y in dots)), (51, 250))

    def test_left_gives_the_parabola_within_4_pixels(self):
        dots = lit(golden.golden("Left"))
        for x, y in dots:
            self.assertLessEqual(abs(y - (250 - (x - 300) ** 2 / 50)), 4, (x, y))
        self.assertEqual((min(x for x, _ in dots), max(x for x, _ in dots)), (201, 399))
        self.assertEqual(min(y for _, y in dots), 51)

    def test_left_and_three_ups_give_a_figure_eight_crossing_at_the_centre(self):
        dots = set(lit(golden.golden("Left_Up_Up_Up")))
        self.assertIn((300, 150), dots)
        # x = 300 + 100 sin t, y = 150 - 100 sin 2t: the same seen turned
        # half a turn about the centre, to within the truncation's pixel.
        for x, y in dots:
            self.assertTrue(any((600 - x + dx, 300 - y + dy) in dots for dx in (-1, 0, 1) for dy in (-1, 0, 1)),
                            (x, y))
        self.assertEqual((min(x for x, _ in dots), max(x for x, _ in dots)), (201, 399))
        self.assertEqual((min(y for _, y in dots), max(y for _, y in dots)), (51, 249))

    def test_amplitude_200_puts_29_dots_over_the_label_rows(self):
        px = golden.golden("Home-x10")
        over = [(x, y) for x, y in lit(px) if 300 <= y <= 317]
        self.assertEqual(len(over), 29)
        self.assertTrue(all(235 <= x <= 245 or 354 <= x <= 365 for x, _ in over))
        self.assertEqual(len(lit(px)), 629 - 143 - 2, "143 dots above the screen; two pairs share a pixel")

    def test_3277_homes_wrap_the_amplitude_to_minus_32666_and_leave_three_dots(self):
        self.assertEqual(golden.after(["Home"] * 3277).amplitude_y, -32666)
        self.assertEqual(sorted(lit(golden.golden("Home-x3277"))), [(201, 228), (399, 124), (399, 450)])

    def test_the_label_lines_read_as_written(self):
        self.assertEqual(golden.labels(golden.after([])),
                         ["\"Эталонный\" сигнал на входе X: 100 SIN(1f+0*PI/12)",
                          "Исследуемый сигнал на входе Y: 100 SIN(1f+0*PI/12)"])
        self.assertEqual(golden.labels(golden.after(["End"] * 11 + ["Right"] * 2 + ["Down"]))[1],
                         "Исследуемый сигнал на входе Y: -10 SIN(-1f+11*PI/12)")

    def test_the_facts_tables_are_whole(self):
        self.assertEqual(len(facts.palette()), 16)
        self.assertEqual(facts.palette()[10], 0x55FF55)
        keys = facts.keys()
        self.assertEqual(keys["Home"], ("scan", 71, "Home", "Home"))
        self.assertEqual(keys["Esc"], ("char", 27, "Escape", "Escape"))


if __name__ == "__main__":
    unittest.main()
