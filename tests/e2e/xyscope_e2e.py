#!/usr/bin/env python3
"""End-to-end tests of the real xyscope window.

Each test starts its own Xvfb on a free display, runs the real binary on a
pseudo-terminal that is its controlling terminal, types with xdotool (XTEST)
into the focused window, and reads the window back through XGetImage. Every
process a test starts is killed when it ends, pass or fail.

Usage: xyscope_e2e.py BUILD_DIR [unittest arguments...]
"""

import ctypes
import os
import pty
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import golden  # noqa: E402
import tools  # noqa: E402

BUILD = None
SKIP = 77  # ctest's skip code, used when a tool is missing outside CI

# Expected frames come from the formulas and the checked golden frames
# (tests/golden.py), never from xyscope-render, which shares the code under
# test.
PALETTE = golden.PALETTE
INDEX_OF = golden.INDEX_OF
W, H = golden.W, golden.H


def configured_homepage(build):
    """The web site that the build's farewell names: XYSCOPE_HOMEPAGE in its CMake cache."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("XYSCOPE_HOMEPAGE:"):
                return line.rstrip("\n").split("=", 1)[1]
    raise SystemExit(f"{build}/CMakeCache.txt has no XYSCOPE_HOMEPAGE")


def farewell():
    """The two closing lines of the build under test (BUILD)."""
    return ["Эту и множество других программ с исходниками, а также курсовые и лабораторные",
            "работы Вы найдёте на сайте " + configured_homepage(BUILD)]
GUARD = "BGI Error: Graphics not initialized (use InitGraph)"


NO_FULL_SCREEN = "xyscope: cannot switch to full screen: no window manager made the window full screen"


read_png_rows = golden.read_png_rows
read_png_indices = golden.read_png


def read_png_argb(path):
    """An 8-bit RGBA PNG as [width, height, 0xAARRGGBB...], as _NET_WM_ICON has it."""
    width, height, colour, depth, _, lines = read_png_rows(path)
    assert (colour, depth) == (6, 8), (colour, depth)
    words = [width, height]
    for line in lines:
        words += [line[i + 3] << 24 | line[i] << 16 | line[i + 1] << 8 | line[i + 2] for i in range(0, len(line), 4)]
    return words


def figure_dots(amplitude_y=100, multiplier_y=1, phase_y=0):
    """The dots of the figure straight from the formulas (X sine, Y cosine)."""
    return golden.dots(golden.Settings(amplitude_y, multiplier_y, phase_y))


def require(tool):
    tools.require("xyscope e2e", tool)
    return shutil.which(tool)


def die_with_parent():
    """Runs in the child before exec: the kernel kills it if we die, so not
    even a test killed by its timeout leaves an Xvfb behind."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


class XServer:
    """An Xvfb on a display number it picks itself."""

    def __init__(self, screen="1024x768x24", *more_screens):
        read_end, write_end = os.pipe()
        screens = [arg for i, size in enumerate((screen, *more_screens)) for arg in ("-screen", str(i), size)]
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), *screens, "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                self.close()
                raise RuntimeError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                self.close()
                raise RuntimeError("Xvfb exited at start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env["DISPLAY"] = self.display
        return env

    def close(self):
        kill_group(self.proc.pid)
        self.proc.wait()


def kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class Program:
    """xyscope on a pseudo-terminal that is its controlling terminal."""

    def __init__(self, env, wrapper=()):
        env = dict(env)
        env["LANG"] = env["LC_ALL"] = "C.UTF-8"
        argv = [*wrapper, os.path.join(BUILD, "xyscope")]
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        self.output = b""
        self.status = None

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 4096)
        except OSError:  # EIO: the terminal's last writer is gone
            chunk = b""
        if not chunk:
            return None
        self.output += chunk
        return True

    def wait(self, timeout=10):
        """Waits for exit; returns the exit code and the terminal's lines."""
        deadline = time.monotonic() + timeout
        while self.status is None and time.monotonic() < deadline:
            got = self._read(0.05)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
            if got is None and self.status is None:
                time.sleep(0.01)
        while self._read(0.1):
            pass
        if self.status is None:
            raise AssertionError(f"xyscope did not exit within {timeout} s")
        code = os.waitstatus_to_exitcode(self.status)
        lines = self.output.decode("utf-8", "replace").replace("\r\n", "\n").splitlines()
        return code, lines

    def running(self):
        if self.status is not None:
            return False
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid:
            self.status = status
        return pid == 0

    def kill(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                os.waitpid(self.pid, 0)
            except ChildProcessError:
                pass
        os.close(self.fd)


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.close)
        self.tmp = tempfile.mkdtemp(prefix="xyscope-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def start(self, wrapper=()):
        prog = Program(self.x.env(), wrapper)
        self.addCleanup(prog.kill)
        self.window = self.find_window(prog)
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.x.env(), check=True,
                       timeout=10, stdout=subprocess.DEVNULL)
        return prog

    def find_window(self, prog):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if not prog.running():
                code, lines = prog.wait()
                self.fail(f"xyscope exited with {code} before its window appeared: {lines}")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "xyscope"],
                                   env=self.x.env(), capture_output=True, text=True)
            if found.stdout.split():
                return found.stdout.split()[0]
            time.sleep(0.05)
        self.fail("no xyscope window appeared")

    def keys(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "0", *names], env=self.x.env(), check=True, timeout=120)

    def grab(self):
        """The window's pixels as palette indices, scaled back to 640x480."""
        out = subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "grab", self.window], env=self.x.env(),
                             capture_output=True, check=True, timeout=10).stdout
        header, rest = out.split(b"\n", 1)
        size, rest = rest.split(b"\n", 1)
        _, body = rest.split(b"\n", 1)
        ww, wh = map(int, size.split())
        k = min(ww // W, wh // H)
        self.assertGreaterEqual(k, 1, f"window is {ww}x{wh}")
        left, top = (ww - W * k) // 2, (wh - H * k) // 2
        pixels = []
        for y in range(H):
            row = (top + y * k) * ww
            for x in range(W):
                i = (row + left + x * k) * 3
                rgb = body[i] << 16 | body[i + 1] << 8 | body[i + 2]
                pixels.append(INDEX_OF.get(rgb, -1))
        return pixels

    def rendered(self, *keys):
        """The frame the formulas give after these keys (xdotool names)."""
        return golden.frame(golden.after(keys))

    def assert_window_shows(self, expected, what, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            actual = self.grab()
            if actual == expected:
                return
            if time.monotonic() > deadline:
                diff = [(i % W, i // W, a, e) for i, (a, e) in enumerate(zip(actual, expected)) if a != e]
                self.fail(f"{what}: {len(diff)} pixels differ from the expected frame, first {diff[:3]}")
            time.sleep(0.05)

    def grab_rgb(self):
        """The whole window as (width, height, RGB bytes)."""
        out = subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "grab", self.window], env=self.x.env(),
                             capture_output=True, check=True, timeout=10).stdout
        _, size, _, body = out.split(b"\n", 3)
        ww, wh = map(int, size.split())
        return ww, wh, body

    def rendered_rgb(self, keys, scale):
        """The formulas' frame at the scale, as RGB bytes."""
        return golden.scaled_rgb(self.rendered(*keys), scale)

    def assert_window_is_exactly(self, expected, scale, what, timeout=20):
        """Every window pixel, not a sample of each scaled block."""
        golden.assert_window_shows(self, self.grab_rgb, expected, scale, what, timeout, 0.05)

    # --- the tests -----------------------------------------------------

    def check_changes_only_presents(self, scale):
        prog = self.start()
        self.assert_window_is_exactly(self.rendered_rgb([], scale), scale, "first frame")
        rng = random.Random(scale)
        names = ["Home", "End", "Left", "Right", "Up", "Down", "F1"]
        pressed = []
        for burst in (1, 1, 6, 300, 1):
            keys = [rng.choice(names) for _ in range(burst)]
            self.keys(*keys)
            pressed += keys
            self.assert_window_is_exactly(self.rendered_rgb(pressed, scale), scale,
                                          f"scale {scale}, after {len(pressed)} keys")
        self.keys("Escape")
        code, _ = prog.wait()
        self.assertEqual(code, 0)

    def test_presenting_only_the_changes_keeps_the_window_exact_at_scale_1(self):
        self.check_changes_only_presents(1)

    def test_presenting_only_the_changes_keeps_the_window_exact_at_scale_2(self):
        # A 1920x1080 screen opens the window at scale 2.
        self.x.close()
        self.x = XServer("1920x1080x24")
        self.addCleanup(self.x.close)
        self.check_changes_only_presents(2)

    def test_frames_match_the_golden_frames_and_the_formulas_after_each_key_sequence(self):
        prog = self.start()
        self.assert_window_shows(golden.golden("no-keys"), "first frame, the golden ring")
        first = self.grab()
        lit = {(i % W, i // W) for i, p in enumerate(first) if p == 10}
        on_screen = {d for d in figure_dots() if 0 <= d[0] < W and 0 <= d[1] < H}
        self.assertEqual(lit, on_screen, "the first frame's dots are the formula's")
        self.assertTrue(all(p in (0, 10, 15) for p in first), "black, green dots and white labels only")

        # Each golden frame in turn; the keys between them lead back to the
        # defaults.
        for keys, name in ((["Left"], "Left"), (["Up"] * 3, "Left_Up_Up_Up"), (["Down"] * 3 + ["Right"], "no-keys"),
                           (["Home"] * 10, "Home-x10"), (["End"] * 10 + ["Home"] * 3277, "Home-x3277"),
                           (["End"] * 3277, "no-keys")):
            self.keys(*keys)
            self.assert_window_shows(golden.golden(name), f"the golden frame {name}", timeout=60)

        sequences = [["Home"], ["End"] * 11, ["Right"] * 2, ["Down"], ["Up"] * 12, ["G", "P"], ["F1"]]
        pressed = []
        for seq in sequences:
            self.keys(*seq)
            pressed += seq
            self.assert_window_shows(self.rendered(*pressed), "after " + " ".join(pressed))
        # The keys so far leave AmplitudeY at 0 after Home and End*11:
        # 100 + 10 - 110. The figure is then flat on the centre line.
        flat = self.grab()
        lit = {(i % W, i // W) for i, p in enumerate(flat) if p == 10}
        self.assertEqual(lit, set(figure_dots(amplitude_y=0, multiplier_y=-1, phase_y=11)))
        self.keys("Escape")
        code, _ = prog.wait()
        self.assertEqual(code, 0)

    def test_esc_says_goodbye_on_the_terminal_and_exits_zero(self):
        prog = self.start()
        self.assert_window_shows(self.rendered(), "first frame")
        self.keys("Escape")
        code, lines = prog.wait()
        self.assertEqual(code, 0)
        self.assertEqual(lines, farewell())

    def test_closing_the_window_is_the_same_as_esc(self):
        prog = self.start()
        self.assert_window_shows(self.rendered(), "first frame")
        subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "close", self.window], env=self.x.env(),
                       check=True, timeout=10)
        code, lines = prog.wait()
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines, farewell())

    def assert_break_by(self, send):
        prog = self.start()
        self.assert_window_shows(self.rendered(), "first frame")
        send(prog)
        code, lines = prog.wait()
        self.assertEqual(code, 255, lines)
        self.assertEqual(lines, ["^C"])

    def test_ctrl_pause_is_ctrl_break(self):
        self.assert_break_by(lambda prog: self.keys("ctrl+Pause"))

    def test_sigint_is_ctrl_break(self):
        self.assert_break_by(lambda prog: os.kill(prog.pid, signal.SIGINT))

    def test_a_burst_of_5000_keys_is_handled_whole(self):
        prog = self.start()
        self.assert_window_shows(self.rendered(), "first frame")
        rng = random.Random(866)
        names = ["Home", "End", "Left", "Right", "Up", "Down", "G", "x", "F1"]
        burst = [rng.choice(names) for _ in range(5000)]
        self.keys(*burst)
        self.assert_window_shows(self.rendered(*burst), "after the burst", timeout=60)
        self.assertTrue(prog.running())
        self.keys("Escape")
        code, lines = prog.wait()
        self.assertEqual((code, lines), (0, farewell()))


    def window_size(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.x.env(),
                             capture_output=True, text=True, check=True, timeout=10).stdout
        fields = dict(line.split("=", 1) for line in out.split())
        return int(fields["WIDTH"]), int(fields["HEIGHT"])

    def test_full_screen_and_resizing_keep_the_picture_exact_with_or_without_a_window_manager(self):
        # Where nothing can make the window full screen, it stays as it was,
        # with a line that says so.
        resize = ["xdotool", "windowsize", "--sync"]
        cases = [
            # what, window manager, steps of (action, window size after it)
            ("Alt+Enter with no window manager", False,
             [("alt+Return", (W, H)), ("alt+Return", (W, H)), ("alt+Return", (W, H))]),
            # A screen where the window opens at scale 1 and can grow to 2.
            ("resizing with no window manager", False, [((*resize, "{w}", "1000", "700"), (1000, 700)),
                                                        ((*resize, "{w}", "1300", "980"), (1300, 980)),
                                                        ((*resize, "{w}", "641", "481"), (641, 481)),
                                                        ("alt+Return", (641, 481)),
                                                        ((*resize, "{w}", "1000", "700"), (1000, 700))]),
            ("Alt+Enter under openbox", True, [("alt+Return", (1024, 768)), ("alt+Return", (W, H))]),
        ]
        for what, wm, steps in cases:
            with self.subTest(what):
                # Each case on a server of its own; one that the window,
                # grown, still fits on, since only what is on the screen
                # can be read back.
                self.x = XServer("1400x1000x24" if "resizing" in what else "1024x768x24")
                self.addCleanup(self.x.close)
                if wm:
                    openbox = require("openbox")
                    manager = subprocess.Popen([openbox, "--sm-disable"], env=self.x.env(), stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, start_new_session=True,
                                               preexec_fn=die_with_parent)
                    self.addCleanup(lambda: (kill_group(manager.pid), manager.wait()))
                    time.sleep(0.5)
                prog = self.start()
                self.assert_window_shows(self.rendered(), "first frame")
                for action, size in steps:
                    if isinstance(action, str):
                        self.keys(action)
                    else:
                        subprocess.run([a.format(w=self.window) for a in action], env=self.x.env(), check=True,
                                       timeout=10)
                    deadline = time.monotonic() + 10
                    while self.window_size() != size and time.monotonic() < deadline:
                        time.sleep(0.05)
                    self.assertEqual(self.window_size(), size, f"{what}: after {action}")
                    time.sleep(0.3)  # past SDL's wait for a full screen that never comes
                    self.assert_window_shows(self.rendered(), f"{what}: after {action}")
                self.keys("Escape")
                refused = [] if wm else [NO_FULL_SCREEN] * sum(action == "alt+Return" for action, _ in steps)
                self.assertEqual(prog.wait(), (0, refused + farewell()))

    def test_a_display_that_names_screen_1_opens_the_window_there_centred(self):
        self.x.close()
        self.x = XServer("1024x768x24", "800x600x24")
        self.addCleanup(self.x.close)
        self.x.display += ".1"
        prog = self.start()
        self.assert_window_shows(self.rendered(), "first frame")
        on_screen_1 = subprocess.run(["xdotool", "search", "--screen", "1", "--onlyvisible", "--class", "xyscope"],
                                     env=self.x.env(), capture_output=True, text=True, timeout=10).stdout.split()
        self.assertEqual(on_screen_1, [self.window], "the window is on screen 1")
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.x.env(),
                             capture_output=True, text=True, check=True, timeout=10).stdout
        fields = dict(line.split("=", 1) for line in out.split())
        self.assertEqual((int(fields["X"]), int(fields["Y"])), ((800 - W) // 2, (600 - H) // 2), "centred")
        self.keys("Escape")
        self.assertEqual(prog.wait(), (0, farewell()))

    def test_the_window_carries_the_shipped_icon_at_32_and_48_pixels(self):
        prog = self.start()
        self.assert_window_shows(self.rendered(), "first frame")
        out = subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "icon", self.window], env=self.x.env(),
                             capture_output=True, text=True, check=True, timeout=10).stdout
        icons = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "icons")
        expected = [word for size in (32, 48) for word in
                    read_png_argb(os.path.join(icons, f"{size}x{size}", "io.github.xyscope.Xyscope.png"))]
        self.assertEqual([int(word) for word in out.split()], expected)
        self.keys("Escape")
        self.assertEqual(prog.wait(), (0, farewell()))

    def test_every_screen_depth_shows_the_frame_on_the_screen_itself(self):
        # Bits a channel can show at each depth; 30 bits show 8-bit colours
        # exactly, 8 bits through 16 colours allocated in the colormap.
        depths = {8: (8, 8, 8), 15: (5, 5, 5), 16: (5, 6, 5), 24: (8, 8, 8), 30: (8, 8, 8)}

        def shown(colour, bits):
            if bits >= 8:
                return colour
            top = (1 << bits) - 1
            return ((colour >> (8 - bits)) * 255 + top // 2) // top

        keys = ["Left", "Up"]
        for depth, bits in depths.items():
            with self.subTest(depth=depth):
                self.x = XServer(f"1024x768x{depth}")
                self.addCleanup(self.x.close)
                colours = [bytes(shown(rgb >> shift & 255, b) for shift, b in zip((16, 8, 0), bits))
                           for rgb in PALETTE]
                prog = self.start()
                for pressed in ([], keys):
                    self.keys(*pressed) if pressed else None
                    expected = b"".join(colours[p] for p in self.rendered(*pressed))
                    deadline = time.monotonic() + 10
                    while True:
                        out = subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "screen", self.window],
                                             env=self.x.env(), capture_output=True, check=True, timeout=10).stdout
                        _, size, _, body = out.split(b"\n", 3)
                        if body == expected or time.monotonic() > deadline:
                            break
                        time.sleep(0.1)
                    self.assertEqual(size, b"640 480")
                    if body != expected:
                        first = next(i for i in range(0, len(body), 3) if body[i:i + 3] != expected[i:i + 3])
                        self.fail(f"depth {depth}, after {pressed}: screen pixel ({first // 3 % W}, "
                                  f"{first // 3 // W}) is {body[first:first + 3].hex()}, "
                                  f"not {expected[first:first + 3].hex()}")
                self.keys("Escape")
                self.assertEqual(prog.wait(), (0, farewell()))

    def test_a_session_runs_clean_under_valgrind(self):
        valgrind = require("valgrind")
        log = os.path.join(self.tmp, "valgrind.log")
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "valgrind", "sdl-x11.supp")
        prog = self.start([valgrind, "--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite",
                           f"--suppressions={supp}", f"--log-file={log}"])
        self.assert_window_shows(self.rendered(), "first frame", timeout=60)
        self.keys("Home", "Left", "Up", "Down", "End", "F1", "g")
        self.assert_window_shows(self.rendered("Home", "Left", "Up", "Down", "End", "F1", "g"), "after keys", 60)
        self.keys("Escape")
        code, lines = prog.wait(timeout=60)
        report = open(log).read()
        self.assertEqual(code, 0, report[-3000:])
        self.assertEqual(lines, farewell())
        self.assertIn("ERROR SUMMARY: 0 errors", report)


    def test_on_a_screen_smaller_than_the_frame_the_whole_frame_shows_scaled_down(self):
        self.x.close()
        self.x = XServer("320x240x24")
        prog = self.start()
        xhelper = os.path.join(BUILD, "tests", "xhelper")
        frame = golden.golden("no-keys")
        lit_frame = [(i % W, i // W) for i, index in enumerate(frame) if index != 0]
        want = [min(x for x, _ in lit_frame) // 2, min(y for _, y in lit_frame) // 2,
                max(x for x, _ in lit_frame) // 2, max(y for _, y in lit_frame) // 2]
        deadline = time.monotonic() + 10
        while True:
            info = subprocess.run(["xwininfo", "-id", self.window], env=self.x.env(), capture_output=True, text=True,
                                  check=True, timeout=10).stdout
            geometry = [int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
                        for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
            # A window partly off the screen cannot be read back.
            grab = subprocess.run([xhelper, "grab", self.window], env=self.x.env(), capture_output=True, timeout=10)
            lit = []
            if grab.returncode == 0:
                _, size, _, body = grab.stdout.split(b"\n", 3)
                ww, wh = map(int, size.split())
                lit = [(i // 3 % ww, i // 3 // ww) for i in range(0, len(body), 3) if body[i:i + 3] != bytes(3)]
            # What is lit spans what the golden frame's does, at half size:
            # the ring and the ends of both label lines.
            spread = [min(x for x, _ in lit), min(y for _, y in lit), max(x for x, _ in lit),
                      max(y for _, y in lit)] if lit else None
            if geometry == [0, 0, 320, 240] and spread and all(abs(a - b) <= 2 for a, b in zip(spread, want)):
                break
            self.assertLess(time.monotonic(), deadline, f"window {geometry}, lit pixels over {spread}, not {want}")
            time.sleep(0.1)
        self.keys("Escape")
        code, lines = prog.wait()
        self.assertEqual((code, lines), (0, farewell()))

    def test_a_lost_x_server_is_one_line_and_exit_one(self):
        prog = self.start()
        self.assert_window_shows(self.rendered(), "first frame")
        self.x.close()
        code, lines = prog.wait()
        self.assertEqual(code, 1, lines)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], "^xyscope: lost the X display: .+")


class NoDisplayTest(unittest.TestCase):
    def test_no_display_meets_the_guard_and_exits_one(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        prog = Program(env)
        self.addCleanup(prog.kill)
        code, lines = prog.wait()
        self.assertEqual(code, 1)
        self.assertEqual(lines[0], GUARD)
        self.assertEqual(len(lines), 2, "the guard, then the reason")
        self.assertTrue(lines[1].startswith("xyscope: cannot open a window"), lines[1])
        self.assertNotIn(farewell()[0], lines)


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    require("Xvfb")
    require("xdotool")
    unittest.main(verbosity=2)
