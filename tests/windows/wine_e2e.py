#!/usr/bin/env python3
"""End-to-end tests of xyscope.exe under wine, on Xvfb.

Every test starts its own Xvfb on a display it picks itself, runs the real
xyscope.exe under wine with HOME in its own temporary folder and the wine
prefix that the fixture made for this run of the tests, types with xdotool
(XTEST), and reads the window back through XGetImage. Under wine without a
window manager the X window is the Win32 window's client area. Expected
frames are the golden ones and those of the formulas (tests/golden.py).

Usage:
  wine_e2e.py --make-prefix DIR [win32]  the fixture: a wine prefix in DIR,
                                          64-bit or, for xyscope32.exe,
                                          32-bit
  wine_e2e.py --remove-prefix DIR        its cleanup
  wine_e2e.py BUILD WINBUILD DIR TEST    one test; BUILD is the Linux build
                                          (tests/xhelper), WINBUILD
                                          scripts/windows.sh's build-win
"""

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

sys.dont_write_bytecode = True  # a test writes nothing into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import tools  # noqa: E402
import golden  # noqa: E402
from xyscope_e2e import GUARD, H, PALETTE, W, XServer, configured_homepage  # noqa: E402

BUILD = WINBUILD = PREFIX_DIR = None
TITLE = "Осциллограф X-Y"
# The two closing lines of xyscope.exe, with the web site its build names.
FAREWELL = FAREWELL_BYTES = None
# What wine would fetch from the network, it is told to do without: no .NET
# (mscoree) and no Internet Explorer engine (mshtml). Nor does it write
# menu entries for the desktop (winemenubuilder).
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe="}


def loader(exe):
    """The wine that runs exe as its own process. With 32-bit wine present,
    Debian's `wine` starts a 64-bit program through start.exe, so that the
    process it gives is not the program's; its 64-bit loader runs the
    program itself."""
    with open(exe, "rb") as f:
        head = f.read(4096)
    at = int.from_bytes(head[0x3C:0x40], "little")
    machine = int.from_bytes(head[at + 4:at + 6], "little")
    if machine == 0x8664 and os.access(WINE64, os.X_OK):
        return WINE64
    return "wine"


WINE64 = "/usr/lib/wine/wine64"
# The loader for the build under test (use_builds).
WINE = "wine"


def wine_env(home, display=None):
    """wine's environment: everything it writes goes under home and the
    run's prefix, none of it to the user's own folders."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY") and not k.startswith("XDG_")}
    # A runtime folder of its own, with no Wayland socket in it: newer wine
    # looks there for a compositor once X11 fails, and complains on stderr
    # when the variable is unset.
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env.update(WINE_ENV, HOME=home, WINEPREFIX=os.path.join(PREFIX_DIR, "prefix"), XDG_RUNTIME_DIR=runtime)
    if display:
        env["DISPLAY"] = display
    return env


def make_prefix(path, arch="win64"):
    """A new wine prefix in path/prefix: win64, or win32 as on a 32-bit PC."""
    tools.require("xyscope wine", "wine", "wineboot", "wineserver", groups=("wine",))
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(os.path.join(path, "home"))
    global PREFIX_DIR
    PREFIX_DIR = path
    env = dict(wine_env(os.path.join(path, "home")), WINEARCH=arch)
    boot = subprocess.run(["wineboot", "-i"], env=env, timeout=600, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    if boot.returncode != 0:
        hint = " (32-bit wine is Debian's wine32:i386)" if arch == "win32" else ""
        raise SystemExit(f"xyscope wine: wineboot cannot make a {arch} prefix{hint}: "
                         f"{boot.stderr.decode(errors='replace').strip()[-500:]}")
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=600)


def remove_prefix(path):
    global PREFIX_DIR
    PREFIX_DIR = path
    if os.path.isdir(path):
        subprocess.run(["wineserver", "-k"], env=wine_env(os.path.join(path, "home")), timeout=60)
        shutil.rmtree(path, ignore_errors=True)


def windows_path(path):
    """The path wine's Z: drive gives a Unix path."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Wine:
    """A Windows program under wine with its output in pipes."""

    def __init__(self, env, argv):
        self.proc = subprocess.Popen([WINE, *argv], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, start_new_session=True)

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=30):
        out, err = self.proc.communicate(timeout=timeout)
        return self.proc.returncode, out, err

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.communicate()


class OnTerminal:
    """A Windows program under wine on a pseudo-terminal, as a person at a
    Unix terminal starts it."""

    def __init__(self, env, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execvpe(WINE, [WINE, *argv], env)
            finally:
                os._exit(127)
        self.output = b""
        self.status = None

    def read(self, timeout=0.2):
        """Reads what is there; False once the terminal has no writer left."""
        if select.select([self.fd], [], [], timeout)[0]:
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:  # EIO: the terminal's last writer is gone
                chunk = b""
            self.output += chunk
            return bool(chunk)
        return True

    def exited(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status is not None

    def close(self):
        if not self.exited():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


class WineCase(unittest.TestCase):
    """A test with its own Xvfb and folder, and the run's wine prefix."""
    screen = "1024x768x24"

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="xyscope-wine-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.x = XServer(self.screen)
        self.addCleanup(self.x.close)
        self.env = wine_env(self.tmp, self.x.display)
        # Every wine process of the test ends with it, pass or fail.
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=self.env, timeout=60)

    def xdo(self, *args, timeout=120):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=timeout, capture_output=True,
                              text=True).stdout

    def start(self, argv=None):
        prog = Wine(self.env, argv or [os.path.join(WINBUILD, "xyscope.exe")])
        self.addCleanup(prog.kill)
        self.window = self.find_window(prog)
        self.xdo("windowfocus", "--sync", self.window, timeout=10)
        return prog

    def find_window(self, prog, name=TITLE):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if isinstance(prog, Wine) and not prog.running():
                code, out, err = prog.wait()
                self.fail(f"xyscope.exe exited with {code} before its window appeared: {out!r} {err!r}")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env,
                                   capture_output=True, text=True)
            if found.stdout.split():
                return found.stdout.split()[0]
            time.sleep(0.1)
        self.fail(f"no window named {name} appeared")

    def keys(self, *names):
        self.xdo("key", "--delay", "0", *names, timeout=300)

    def geometry(self):
        info = subprocess.run(["xwininfo", "-id", self.window], env=self.env, capture_output=True, text=True,
                              check=True, timeout=10).stdout
        field = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))  # noqa: E731
        return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")

    def grab(self):
        """The window as (width, height, RGB bytes)."""
        out = subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "grab", self.window], env=self.env,
                             capture_output=True, check=True, timeout=10).stdout
        _, size, _, body = out.split(b"\n", 3)
        ww, wh = map(int, size.split())
        return ww, wh, body

    def expected(self, keys, scale, name=None):
        """The frame after the keys, scaled, as RGB bytes: the golden frame
        of that name, or the frame of the formulas (tests/golden.py), never
        one from the code under test."""
        pixels = golden.golden(name) if name else golden.frame(golden.after(keys))
        return golden.scaled_rgb(pixels, scale)

    def assert_window_shows(self, keys, what, scale=1, name=None, timeout=30):
        golden.assert_window_shows(self, self.grab, self.expected(keys, scale, name), scale, what, timeout, 0.1)

    def close_the_box(self, running):
        """Waits for the graphics window to give way to a message box of the
        same title, with xyscope still running, and closes the box."""
        deadline = time.monotonic() + 30
        while True:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE], env=self.env,
                                   capture_output=True, text=True).stdout.split()
            if found and found[0] != self.window:
                break
            self.assertTrue(running(), "xyscope waits for the box")
            self.assertLess(time.monotonic(), deadline, "a message box appears")
            time.sleep(0.1)
        self.window = found[0]
        self.assertLess(self.geometry()[2:], (W, H), "a box, not the graphics window")
        self.assertTrue(running(), "xyscope waits for the box")
        self.xdo("windowfocus", "--sync", self.window, timeout=10)
        self.keys("Return")

    def assert_exits(self, prog, code, out, what):
        got_code, got_out, err = prog.wait()
        self.assertEqual((got_code, got_out), (code, out), f"{what}; stderr {err!r}")


class WineTest(WineCase):
    def test_frames_equal_the_formulas_after_each_key_sequence(self):
        prog = self.start()
        # What is typed, the same keys as tests/golden.py names them, and
        # the golden frame for the keys so far, where there is one.
        steps = [
            ([], [], "no-keys"),
            (["Home"] * 10, ["Home"] * 10, "Home-x10"),  # dots over the labels
            (["End"] * 20, ["End"] * 20, None),  # amplitude 0: a line
            (["End"], ["End"], None),  # amplitude -10
            (["Right"] * 2, ["Right"] * 2, None),  # multiplier -1
            (["Down"], ["Down"], None),  # phase 11
            (["Up"] * 12, ["Up"] * 12, None),  # round to 11 again
            # Letters that are scan codes elsewhere, function keys (F10, a
            # system key, opens no menu) and Ctrl+C change nothing; the
            # keypad's 7 with NumLock off is Home.
            (["G", "P", "F1", "F10", "ctrl+c", "KP_Home"], ["G", "P", "F1", "F10", "Home"], None),
        ]
        named = []
        for typed, keys, name in steps:
            if typed:
                self.keys(*typed)
            named += keys
            self.assert_window_shows(named, "after " + (" ".join(named) or "no key"), name=name)
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc")

    def test_the_window_has_the_programs_title_and_icon(self):
        prog = self.start()
        name = subprocess.run(["xprop", "-id", self.window, "_NET_WM_NAME"], env=self.env, capture_output=True,
                              text=True, check=True, timeout=10).stdout
        self.assertEqual(name.strip(), f'_NET_WM_NAME(UTF8_STRING) = "{TITLE}"')
        # wine hands the window's icons to X as ARGB images, each led by its
        # width and height. Each one holds the icon's bezel colour, which
        # wine's own default icon lacks.
        icon = subprocess.run(["xprop", "-id", self.window, "-notype", "-f", "_NET_WM_ICON", "32c", " $0+",
                               "_NET_WM_ICON"], env=self.env, capture_output=True, text=True, check=True,
                              timeout=10).stdout
        numbers = [int(v) for v in re.findall(r"\d+", icon.split(" ", 1)[1])]
        images, i = {}, 0
        while i + 1 < len(numbers):
            w, h = numbers[i], numbers[i + 1]
            images[(w, h)] = numbers[i + 2:i + 2 + w * h]
            i += 2 + w * h
        self.assertIn((32, 32), images, icon[:200])
        bezel = 0xFF3A3F44
        for size, pixels in images.items():
            self.assertIn(bezel, pixels, f"the {size} icon is xyscope's")
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc")

    def test_esc_writes_the_two_lines_byte_for_byte_and_exits_zero(self):
        prog = self.start()
        self.assert_window_shows([], "first frame", name="no-keys")
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc")

    def test_a_farewell_that_cannot_be_written_is_one_line_and_exit_code_2(self):
        exe = os.path.join(WINBUILD, "xyscope.exe")
        # Standard output a pipe whose reader is gone before Esc, or closed
        # from the start.
        cases = {"a pipe with no reader": [WINE, exe], "closed": ["sh", "-c", 'exec "$0" "$1" >&-', WINE, exe]}
        for what, argv in cases.items():
            with self.subTest(what):
                read, write = os.pipe()
                proc = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=write,
                                        stderr=subprocess.PIPE, start_new_session=True)
                os.close(write)
                self.addCleanup(lambda p=proc: p.poll() is None and os.killpg(p.pid, signal.SIGKILL))
                self.window = self.find_window(None)
                self.xdo("windowfocus", "--sync", self.window, timeout=10)
                self.assert_window_shows([], "first frame", name="no-keys")
                os.close(read)
                self.keys("Escape")
                _, err = proc.communicate(timeout=30)
                lines = err.decode().split("\r\n")
                self.assertEqual(proc.returncode, 2, f"{what}: {err!r}")
                self.assertTrue(lines[0].startswith("xyscope: cannot write on the console: "), err)
                self.assertEqual(lines[1:], [""], f"{what}: one line")
                subprocess.run(["wineserver", "-w"], env=self.env, timeout=60)

    def test_closing_the_window_is_the_same_as_esc(self):
        prog = self.start()
        self.assert_window_shows([], "first frame", name="no-keys")
        subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "close", self.window], env=self.env, check=True,
                       timeout=10)
        self.assert_exits(prog, 0, FAREWELL_BYTES, "closing the window")

    def test_ctrl_pause_writes_caret_c_and_exits_255(self):
        prog = self.start()
        self.assert_window_shows([], "first frame", name="no-keys")
        self.keys("ctrl+Pause")
        self.assert_exits(prog, 255, b"^C\r\n", "Ctrl+Pause")

    def test_ctrl_c_in_the_console_is_ctrl_break(self):
        # wine turns SIGINT into the console's Ctrl+C event.
        prog = self.start()
        self.assert_window_shows([], "first frame", name="no-keys")
        os.kill(prog.proc.pid, signal.SIGINT)
        self.assert_exits(prog, 255, b"^C\r\n", "Ctrl+C")

    def test_a_burst_of_1500_keys_is_handled_whole(self):
        prog = self.start()
        self.assert_window_shows([], "first frame", name="no-keys")
        rng = random.Random(866)
        names = ["Home", "End", "Left", "Right", "Up", "Down", "G", "x", "F1"]
        burst = [rng.choice(names) for _ in range(1500)]
        self.keys(*burst)
        self.assert_window_shows(burst, "after the burst", timeout=120)
        self.assertTrue(prog.running())
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc after the burst")

    def test_amplitudes_wrap_at_16_bits(self):
        prog = self.start()
        # 100 + 32770 wraps to -32666.
        keys = ["Home"] * 3277
        self.keys(*keys)
        self.assert_window_shows(keys, "AmplitudeY past 32767", name="Home-x3277", timeout=120)
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc")

    def test_alt_enter_enters_and_leaves_full_screen(self):
        prog = self.start()
        self.assert_window_shows([], "first frame", name="no-keys")
        before = self.geometry()
        self.keys("Home")
        self.keys("alt+Return")
        expected = self.expected(["Home"], 1)
        deadline = time.monotonic() + 20
        while self.geometry() != (0, 0, 1024, 768):
            self.assertLess(time.monotonic(), deadline, f"full screen covers the screen: {self.geometry()}")
            time.sleep(0.1)
        # The picture at scale 1 in the middle of the screen, black around.
        black = bytes(3)
        while True:
            ww, wh, body = self.grab()
            left, top = (1024 - W) // 2, (768 - H) // 2
            inside = b"".join(body[((top + y) * ww + left) * 3:((top + y) * ww + left + W) * 3] for y in range(H))
            border = sum(body[i:i + 3] != black for i in range(0, len(body), 3)) - sum(
                inside[i:i + 3] != black for i in range(0, len(inside), 3))
            if inside == expected and border == 0:
                break
            self.assertLess(time.monotonic(), deadline, "full screen shows the picture centred, black around")
            time.sleep(0.1)
        self.keys("alt+Return")
        while self.geometry() != before:
            self.assertLess(time.monotonic(), deadline + 20, f"back in the window: {self.geometry()} != {before}")
            time.sleep(0.1)
        self.assert_window_shows(["Home"], "back in the window")
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc")

    def test_a_held_alt_enter_toggles_full_screen_once(self):
        """Held down, Return repeats; full screen changes once a press, as
        in the Linux window. The geometry is watched while it is held."""
        prog = self.start()
        self.assert_window_shows([], "first frame", name="no-keys")
        before = self.geometry()
        self.xdo("keydown", "alt+Return")
        changes, last = 0, before
        try:
            # Past the X server's autorepeat delay, with repeats coming.
            end = time.monotonic() + 2.5
            while time.monotonic() < end:
                now = self.geometry()
                changes += now != last
                last = now
                time.sleep(0.05)
        finally:
            self.xdo("keyup", "alt+Return")
        time.sleep(0.5)
        changes += self.geometry() != last
        self.assertEqual(self.geometry(), (0, 0, 1024, 768), "full screen after one press")
        self.assertEqual(changes, 1, "the window changed once while the key was held")
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc")

    def test_started_from_cmd_the_farewell_is_on_its_console_and_errorlevel_is_zero(self):
        """cmd.exe and xyscope.exe share a console on a terminal."""
        cmd = windows_path(os.path.join(WINBUILD, "xyscope.exe")) + " & echo errorlevel=%ERRORLEVEL%"
        term = OnTerminal(self.env, ["cmd", "/c", cmd])
        self.addCleanup(term.close)
        self.window = self.find_window(None)
        self.xdo("windowfocus", "--sync", self.window, timeout=10)
        self.assert_window_shows([], "first frame", name="no-keys")
        self.keys("Escape")
        deadline = time.monotonic() + 30
        while b"errorlevel=" not in term.output and time.monotonic() < deadline and term.read():
            pass
        while term.read(0.5) and not term.exited():
            pass
        out = term.output
        # The console speaks to the terminal in VT sequences; the text is
        # what a person reads.
        text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", out).replace(b"\r", b"").decode()
        self.assertEqual([line for line in text.split("\n") if line], FAREWELL + ["errorlevel=0"])

    def test_alone_on_a_console_the_farewell_is_shown_in_a_message_box(self):
        """As after a double-click: the console xyscope.exe sits alone on is
        let go, and the farewell waits in a box for the user."""
        term = OnTerminal(self.env, [os.path.join(WINBUILD, "xyscope.exe")])
        self.addCleanup(term.close)
        self.window = self.find_window(None)
        self.xdo("windowfocus", "--sync", self.window, timeout=10)
        self.assert_window_shows([], "first frame", name="no-keys")
        self.keys("Escape")
        self.close_the_box(lambda: not term.exited())
        deadline = time.monotonic() + 30
        while not term.exited():
            self.assertLess(time.monotonic(), deadline, "xyscope ends when the box is closed")
            term.read(0.1)
        self.assertEqual(term.status, 0)
        while term.read(0.2):
            pass
        out = term.output
        self.assertNotIn(FAREWELL[0].encode(), out, "nothing on the console it let go")

    def test_no_display_meets_the_guard_and_exits_one(self):
        env = wine_env(self.tmp)
        prog = Wine(env, [os.path.join(WINBUILD, "xyscope.exe")])
        self.addCleanup(prog.kill)
        code, out, err = prog.wait(timeout=120)
        self.assertEqual((code, out), (1, GUARD.encode() + b"\r\n"))
        lines = err.decode().split("\r\n")
        self.assertTrue(lines[0].startswith("xyscope: cannot open a window: "), err)
        self.assertEqual(lines[1:], [""], "one line")

    def test_started_with_no_window_for_its_console_the_farewell_is_shown_in_a_message_box(self):
        """As a launcher starts it, with CREATE_NO_WINDOW: the console it
        gets is invisible, so the farewell waits in a box."""
        helper = os.path.join(WINBUILD, "tests", "windows", "wine_helper.exe")
        prog = Wine(self.env, [helper, "no-window", windows_path(os.path.join(WINBUILD, "xyscope.exe"))])
        self.addCleanup(prog.kill)
        self.window = self.find_window(prog)
        self.xdo("windowfocus", "--sync", self.window, timeout=10)
        self.assert_window_shows([], "first frame", name="no-keys")
        self.keys("Escape")
        self.close_the_box(prog.running)
        self.assert_exits(prog, 0, b"", "the box closed")


def locate(body, ww, wh, expected):
    """Where the frame expected (W x H, RGB) shows whole in a grab of
    ww x wh, as (x, y); None where it does not."""
    row = W * 3
    lit = lambda y: sum(expected[y * row + i:y * row + i + 3] != bytes(3) for i in range(0, row, 3))  # noqa: E731
    key = max(range(H), key=lit)
    needle = expected[key * row:(key + 1) * row]
    for r in range(key, wh - (H - key) + 1):
        line = body[r * ww * 3:(r + 1) * ww * 3]
        at = line.find(needle)
        while at != -1:
            x, y = at // 3, r - key
            if at % 3 == 0 and x + W <= ww and all(
                    body[((y + j) * ww + x) * 3:((y + j) * ww + x + W) * 3] == expected[j * row:(j + 1) * row]
                    for j in range(H)):
                return x, y
            at = line.find(needle, at + 1)
    return None


class ScreenChangeTest(WineCase):
    """xyscope.exe in a wine desktop of a given size, whose resolution
    wine_helper.exe changes as a projector plugged in does."""
    screen = "1920x1080x24"

    def start_on(self, size):
        self.prog = Wine(self.env, ["explorer", f"/desktop=xyscope,{size}", os.path.join(WINBUILD, "xyscope.exe")])
        self.addCleanup(self.prog.kill)
        self.window = self.find_window(self.prog)
        self.desktop = self.find_window(self.prog, "xyscope - Wine desktop")
        self.xdo("windowfocus", "--sync", self.window, timeout=10)

    def change_to(self, width, height):
        helper = os.path.join(WINBUILD, "tests", "windows", "wine_helper.exe")
        run = subprocess.run(["wine", "explorer", "/desktop=xyscope", helper, "display", str(width), str(height)],
                             env=self.env, capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)

    def screen_grab(self):
        window = self.window
        self.window = self.desktop
        try:
            return self.grab()
        finally:
            self.window = window

    def wait_for(self, what, check, timeout=20):
        deadline = time.monotonic() + timeout
        while not check():
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.1)

    def assert_shows_whole(self, keys, screen_w, screen_h, at=None, what=""):
        """The frame after keys shows whole, at scale 1, on the screen (and
        at `at`, where given)."""
        expected = self.expected(keys, 1)
        found = []

        def shown():
            ww, wh, body = self.screen_grab()
            found[:] = [(ww, wh), locate(body, ww, wh, expected)]
            return found[0] == (screen_w, screen_h) and found[1] is not None and (at is None or found[1] == at)
        self.wait_for(f"{what}: the whole frame on the {screen_w}x{screen_h} screen (got {found})", shown)

    def finish(self):
        self.keys("Escape")
        code, out, err = self.prog.wait()
        self.assertEqual(code, 0, err)

    def test_full_screen_follows_a_change_of_resolution(self):
        self.start_on("1280x1024")
        self.keys("Left")
        self.keys("alt+Return")
        self.wait_for("full screen", lambda: self.geometry() == (0, 0, 1280, 1024))
        self.change_to(800, 600)
        self.wait_for(f"full screen on the new screen: {self.geometry()}", lambda: self.geometry() == (0, 0, 800, 600))
        self.assert_shows_whole(["Left"], 800, 600, at=(80, 60), what="full screen at 800x600")
        self.finish()

    def test_a_window_that_no_longer_fits_is_fitted_to_the_new_screen(self):
        self.start_on("1920x1080")
        # At scale 2, with its frame: wider than the screen to come.
        self.wait_for(f"the window at scale 2: {self.geometry()}", lambda: self.geometry()[2] > 1280)
        self.change_to(1024, 768)

        def inside():
            x, y, w, h = self.geometry()
            return x >= 0 and y >= 0 and x + w <= 1024 and y + h <= 768
        self.wait_for(f"the window within 1024x768: {self.geometry()}", inside)
        self.keys("Home")
        self.assert_shows_whole(["Home"], 1024, 768, what="the window at 1024x768")
        self.finish()

    def test_on_a_screen_too_small_for_the_window_the_frame_is_full_screen_at_scale_1(self):
        self.start_on("640x480")
        self.wait_for(f"full screen: {self.geometry()}", lambda: self.geometry() == (0, 0, 640, 480))
        self.assert_shows_whole([], 640, 480, at=(0, 0), what="at 640x480")
        self.finish()

    def test_on_a_screen_smaller_than_the_frame_the_whole_frame_is_scaled_down(self):
        self.start_on("320x240")
        self.wait_for(f"full screen: {self.geometry()}", lambda: self.geometry() == (0, 0, 320, 240))
        # Every other row and column of the frame, as StretchDIBits drops
        # them; both label lines and both lobes among them.
        expected = self.expected([], 1, "no-keys")
        half = b"".join(expected[(y * W + x) * 3:(y * W + x) * 3 + 3] for y in range(0, H, 2) for x in range(0, W, 2))

        def shown():
            ww, wh, body = self.screen_grab()
            differ = sum(body[i:i + 3] != half[i:i + 3] for i in range(0, len(half), 3))
            return (ww, wh) == (320, 240) and differ < 320 * 240 // 50
        self.wait_for("the frame scaled down to 320x240", shown)
        self.finish()


class WindowsBuildTest(unittest.TestCase):
    def test_unit_tests_built_with_mingw_pass_under_wine(self):
        tmp = tempfile.mkdtemp(prefix="xyscope-wine-")
        self.addCleanup(shutil.rmtree, tmp, True)
        env = wine_env(tmp)
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=env, timeout=60)
        for name in ("program_tests.exe", "win32_tests.exe"):
            run = subprocess.run([WINE, os.path.join(WINBUILD, "tests", "windows", name)], env=env,
                                 capture_output=True, timeout=300, stdin=subprocess.DEVNULL)
            self.assertEqual(run.returncode, 0, f"{name}: {run.stdout.decode(errors='replace')[-3000:]}")
            self.assertIn(b"[  PASSED  ]", run.stdout, name)

    def test_imports_are_only_what_windows_7_provides(self):
        # binutils for either architecture reads both kinds of .exe.
        objdump = shutil.which("x86_64-w64-mingw32-objdump")
        dump = subprocess.run([objdump, "-p", os.path.join(WINBUILD, "xyscope.exe")], capture_output=True,
                              text=True, check=True, timeout=60).stdout
        imports, dll = set(), None
        for line in dump.splitlines():
            m = re.match(r"\s*DLL Name: (\S+)", line)
            if m:
                dll = m.group(1).lower()
                continue
            # "vma  hint  name" (binutils 2.40) or "vma  <none>  hint  name"
            # (2.44, with an ordinal column and the hint in hex).
            m = re.match(r"\s+[0-9a-f]+\s+(?:(?:<none>|\d+)\s+)?[0-9a-f]+\s+(\S+)$", line)
            if dll and m:
                imports.add((dll, m.group(1)))
        self.assertTrue(imports, "the import table was read")
        allowed = set()
        with open(os.path.join(HERE, "windows7_imports.txt"), encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    dll, name = line.split()
                    allowed.add((dll.lower(), name))
        self.assertEqual(sorted(imports - allowed), [], "imports not checked against Windows 7")

    def test_the_stripped_exe_is_at_most_1_mb(self):
        self.assertLessEqual(os.path.getsize(os.path.join(WINBUILD, "xyscope.exe")), 1024 * 1024)


class FullHdTest(WineTest):
    screen = "1920x1080x24"

    def test_on_a_full_hd_screen_the_window_opens_at_scale_2(self):
        prog = self.start()
        self.assert_window_shows([], "first frame", scale=2, name="no-keys")
        self.keys("Left", "Up", "Up", "Up")
        self.assert_window_shows(["Left", "Up", "Up", "Up"], "the figure eight", scale=2, name="Left_Up_Up_Up")
        self.keys("Escape")
        self.assert_exits(prog, 0, FAREWELL_BYTES, "Esc")


def use_builds(build, winbuild):
    """The builds under test: BUILD the Linux one, WINBUILD the Windows one."""
    global BUILD, WINBUILD, FAREWELL, FAREWELL_BYTES, WINE
    BUILD, WINBUILD = build, winbuild
    WINE = loader(os.path.join(winbuild, "xyscope.exe"))
    FAREWELL = ["Эту и множество других программ с исходниками, а также курсовые и лабораторные",
                "работы Вы найдёте на сайте " + configured_homepage(WINBUILD)]
    FAREWELL_BYTES = b"".join(line.encode() + b"\r\n" for line in FAREWELL)


def main():
    global PREFIX_DIR
    if sys.argv[1] == "--make-prefix":
        return make_prefix(*sys.argv[2:4])
    if sys.argv[1] == "--remove-prefix":
        return remove_prefix(sys.argv[2])
    build, winbuild, PREFIX_DIR = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    tools.require("xyscope wine", "wine", "wineserver", groups=("wine",))
    tools.require("xyscope wine", "x86_64-w64-mingw32-objdump", groups=("windows",))
    tools.require("xyscope wine", "Xvfb", "xdotool", "xwininfo", "xprop")
    if not os.path.isfile(os.path.join(winbuild, "tests", "windows", "win32_tests.exe")):
        if os.environ.get("CI") == "true":
            raise SystemExit(f"xyscope wine: no {winbuild}: scripts/windows.sh --tests builds it")
        print(f"xyscope wine: skipped: no {winbuild} (bash scripts/windows.sh --tests)")
        sys.exit(tools.SKIP)
    if not os.path.isdir(os.path.join(PREFIX_DIR, "prefix")):
        raise SystemExit(f"xyscope wine: no wine prefix in {PREFIX_DIR}: the fixture makes it")
    use_builds(build, winbuild)
    # The resolution tests need wine's virtual desktop (explorer /desktop),
    # which wine 10 (Debian 13) did not open under Xvfb when tried: its
    # explorer never showed a window. They run on wine 8 (Debian 12).
    version = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout
    major = re.match(r"wine-(\d+)", version)
    if any(a.startswith("ScreenChangeTest") for a in sys.argv[1:]) and major and int(major.group(1)) >= 9:
        print(f"xyscope wine: skipped: {version.strip()} opens no virtual desktop here, which these tests need")
        sys.exit(tools.SKIP)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
