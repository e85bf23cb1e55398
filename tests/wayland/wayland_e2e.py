#!/usr/bin/env python3
"""End-to-end tests of the real xyscope window under Wayland.

Each test starts its own headless sway (wlroots' headless backend, pixman
renderer, no Xwayland) in a private XDG_RUNTIME_DIR, runs the real binary with
DISPLAY unset on a pseudo-terminal, types with wtype (the virtual-keyboard
protocol) and takes screenshots with grim (wlr-screencopy). The frames must
match the golden frames and the formulas' (tests/golden.py) pixel for pixel.

sway serves the window with server-side decorations. For the client-side
path that GNOME and weston take (libdecor draws the title bar), a weston runs
nested in sway as a Wayland client: weston's own headless backend has no
seat, and SDL 2.26 dies in SDL_Init on a compositor without one, and nothing
types into it.

sway will not run as root, so when the tests run as root both compositors
run as nobody, on a runtime directory that nobody owns; the clients, as root,
reach their sockets all the same. No user namespace is needed, which a chroot
and a container's seccomp profile refuse.

Usage: wayland_e2e.py BUILD_DIR [unittest arguments...]
"""

import ctypes
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import golden  # noqa: E402
import tools  # noqa: E402
import xyscope_e2e  # noqa: E402
from xyscope_e2e import GUARD, INDEX_OF, H, W, Program, farewell, die_with_parent, kill_group  # noqa: E402

SKIP = 77
TITLE = "Осциллограф X-Y"


def require_tools():
    tools.require("wayland e2e", "sway", "swaymsg", "wtype", "grim", "weston", groups=("wayland", "test"))


AS_ROOT = os.geteuid() == 0
NOBODY = 65534


def compositor_user():
    """Runs in a compositor's child before exec: as root, it becomes nobody,
    and only then asks to die with the parent (a change of user clears that)."""
    if AS_ROOT:
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)
    die_with_parent()


def sdl_version():
    """The version of the SDL library xyscope runs with."""
    version = (ctypes.c_uint8 * 3)()
    ctypes.CDLL("libSDL2-2.0.so.0").SDL_GetVersion(version)
    return tuple(version)


def wait_for(predicate, what, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class Sway:
    """A headless sway on a private runtime directory."""

    def __init__(self, tmp, hold_keyboard=False):
        self.runtime = os.path.join(tmp, "runtime")
        os.mkdir(self.runtime, 0o700)
        if AS_ROOT:
            # nobody passes through the test's folder to its own runtime
            # directory and reads the config; it lists nothing else.
            os.chmod(tmp, 0o711)
            os.chown(self.runtime, NOBODY, NOBODY)
        config = os.path.join(tmp, "sway.config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 1024x768\n"
                    "xwayland disable\n"
                    "default_border normal\n"
                    'for_window [app_id="xyscope"] floating enable\n')
        env = self.base_env()
        env.update(WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.log = open(os.path.join(tmp, "sway.log"), "wb")
        self.proc = subprocess.Popen(["sway", "-c", config], env=self.compositor_env(env), stdin=subprocess.DEVNULL,
                                     stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True,
                                     preexec_fn=compositor_user)
        self.display = os.path.basename(wait_for(lambda: self.socket("wayland-*"), "sway's socket"))
        self.ipc = wait_for(lambda: self.socket("sway-ipc.*.sock"), "sway's IPC socket")
        # With hold_keyboard, a virtual keyboard stays for the whole session,
        # so that the seat has a keyboard before a nested compositor starts
        # and gives its window the focus.
        self.holder = None
        if hold_keyboard:
            self.holder = subprocess.Popen(["wtype", "-s", "3600000"], env=self.env(), stdin=subprocess.DEVNULL,
                                           start_new_session=True, preexec_fn=die_with_parent)

    def socket(self, pattern):
        if self.proc.poll() is not None:
            raise RuntimeError(f"sway exited with {self.proc.returncode}; see {self.log.name}")
        found = [p for p in glob.glob(os.path.join(self.runtime, pattern)) if not p.endswith(".lock")]
        return found[0] if found else None

    def base_env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        env["XDG_RUNTIME_DIR"] = self.runtime
        return env

    def compositor_env(self, env):
        """A compositor's environment: as nobody, its home is the runtime
        directory, not root's."""
        return dict(env, HOME=self.runtime) if AS_ROOT else env

    def env(self, **extra):
        env = self.base_env()
        env.update(WAYLAND_DISPLAY=self.display, SWAYSOCK=self.ipc)
        env.update(extra)
        return env

    def keys(self, *names):
        """Types key names (xkb keysyms) through a virtual keyboard. The pause
        first lets the client bind the new keyboard before keys arrive."""
        argv = ["wtype", "-s", "300"]
        for name in names:
            argv += ["-k", name]
        subprocess.run(argv, env=self.env(), check=True, timeout=120)

    def screenshot(self):
        """The whole output as (width, height, RGB bytes)."""
        out = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env(), capture_output=True, check=True,
                             timeout=20).stdout
        magic, width, height, depth, body = out.split(maxsplit=4)
        assert magic == b"P6" and depth == b"255", magic
        return int(width), int(height), body

    def tree(self):
        out = subprocess.run(["swaymsg", "-t", "get_tree", "-r"], env=self.env(), capture_output=True, check=True,
                             timeout=10).stdout
        return json.loads(out)

    def window(self, app_id):
        def walk(node):
            if node.get("app_id") == app_id:
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.tree())

    def close(self):
        if self.holder:
            kill_group(self.holder.pid)
            self.holder.wait()
        kill_group(self.proc.pid)
        self.proc.wait()
        self.log.close()


def find_black_frame(shot):
    """The top-left corner of a 640x480 frame whose top row is black (as the
    default frame's is): the first row with 640 pure black pixels in a row."""
    width, height, body = shot
    black = b"\0\0\0" * W
    for y in range(height - H + 1):
        row = body[y * width * 3:(y + 1) * width * 3]
        x = row.find(black)
        while x >= 0 and x % 3:
            x = row.find(black, x + 1)
        if x >= 0:
            return x // 3, y
    return None


def frame_pixels(shot, corner):
    """The frame's pixels as palette indices (-1 for a colour not in it)."""
    width, _, body = shot
    left, top = corner
    pixels = []
    for y in range(top, top + H):
        base = (y * width + left) * 3
        for x in range(W):
            i = base + x * 3
            pixels.append(INDEX_OF.get(body[i] << 16 | body[i + 1] << 8 | body[i + 2], -1))
    return pixels


class WaylandTest(unittest.TestCase):
    """Every test starts its window after a virtual keyboard has come and
    gone while another stays: the seat then offers a keyboard whose keymap
    never comes, and the window gets its focus with the first frame. That is
    how on-screen keyboards and remote-desktop tools leave a session."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="xyscope-wayland-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.sway = Sway(self.tmp, hold_keyboard=True)
        self.addCleanup(self.sway.close)
        self.start_nested()
        self.sway.keys("a")

    def start_nested(self):
        """Starts what must be there before the keyboard comes and goes."""

    def start(self, **env):
        prog = Program(self.sway.env(**env))
        self.addCleanup(prog.kill)
        return prog

    def rendered(self, *keys):
        """The frame the formulas give after these keys."""
        return golden.frame(golden.after(keys))

    def frame_corner(self, shot):
        return find_black_frame(shot)

    def assert_shows(self, prog, expected, what, timeout=20):
        """Waits until a screenshot holds the expected frame; returns the shot
        and the frame's corner."""
        deadline = time.monotonic() + timeout
        while True:
            if not prog.running():
                code, lines = prog.wait()
                self.fail(f"{what}: xyscope exited with {code}: {lines}")
            shot = self.sway.screenshot()
            corner = self.frame_corner(shot)
            actual = frame_pixels(shot, corner) if corner else None
            if actual == expected:
                return shot, corner
            if time.monotonic() > deadline:
                if actual is None:
                    self.fail(f"{what}: no xyscope frame on the screen")
                diff = [(i % W, i // W, a, e) for i, (a, e) in enumerate(zip(actual, expected)) if a != e]
                self.fail(f"{what}: {len(diff)} pixels differ from the expected frame, first {diff[:3]}")
            time.sleep(0.1)


class SwayTest(WaylandTest):
    def frame_corner(self, shot):
        """Where sway put the window's contents."""
        window = self.sway.window("xyscope")
        if not window:
            return None
        return (window["rect"]["x"] + window["window_rect"]["x"], window["rect"]["y"] + window["window_rect"]["y"])

    def test_frames_match_the_golden_frames_and_the_formulas_after_each_key_sequence(self):
        prog = self.start()
        self.assert_shows(prog, golden.golden("no-keys"), "first frame, the golden ring")
        for keys, name in ((["Left"], "Left"), (["Up"] * 3, "Left_Up_Up_Up"), (["Down"] * 3 + ["Right"], "no-keys"),
                           (["Home"] * 10, "Home-x10"), (["End"] * 10, "no-keys")):
            self.sway.keys(*keys)
            self.assert_shows(prog, golden.golden(name), f"the golden frame {name}")
        pressed = []
        for seq in (["Left"], ["Up"] * 3, ["Home", "End", "End"], ["Right", "Down"], ["g", "F1"]):
            self.sway.keys(*seq)
            pressed += seq
            self.assert_shows(prog, self.rendered(*pressed), "after " + " ".join(pressed))
        self.sway.keys("Escape")
        code, lines = prog.wait()
        self.assertEqual((code, lines), (0, farewell()))

    def test_a_burst_of_300_keys_is_handled_whole(self):
        prog = self.start()
        self.assert_shows(prog, self.rendered(), "first frame")
        rng = random.Random(866)
        burst = [rng.choice(["Home", "End", "Left", "Right", "Up", "Down"]) for _ in range(300)]
        self.sway.keys(*burst)
        self.assert_shows(prog, self.rendered(*burst), "after the burst", timeout=60)

    def test_the_window_has_its_title_and_decoration_from_the_first_frame(self):
        prog = self.start()
        shot, (left, top) = self.assert_shows(prog, self.rendered(), "first frame")
        window = self.sway.window("xyscope")
        self.assertIsNotNone(window, "sway knows no window with app_id xyscope")
        self.assertEqual(window["name"], TITLE)
        self.assertEqual(window["border"], "normal", "sway draws the title bar (server-side decoration)")
        self.assertEqual((window["window_rect"]["width"], window["window_rect"]["height"]), (W, H))
        self.assertGreater(window["deco_rect"]["height"], 0)
        # The frame sits right under sway's title bar, which is not black (the
        # output's own background may be, on newer sway).
        width, _, body = shot
        above = body[((top - 1) * width + left) * 3:((top - 1) * width + left) * 3 + 3]
        self.assertNotEqual(above, b"\0\0\0", "the title bar is right above the frame")

    def test_a_window_started_after_a_keyboard_came_and_went_takes_keys_and_esc(self):
        # A second keyboard comes and goes once more, now that the first
        # one's keymap is old news: the seat's active keyboard has none.
        self.sway.keys("a")
        prog = self.start()
        self.assert_shows(prog, self.rendered(), "first frame")
        self.sway.keys("Left", "Up")
        self.assert_shows(prog, self.rendered("Left", "Up"), "after Left Up")
        self.sway.keys("Escape")
        code, lines = prog.wait()
        self.assertEqual((code, lines), (0, farewell()))

    def test_a_lost_compositor_is_exit_one_with_a_reason_and_a_close_is_esc(self):
        def overflow(prog):
            # The compositor drops a client that reads none of 600 keys.
            os.kill(prog.pid, signal.SIGSTOP)
            try:
                self.sway.keys(*["Left"] * 600)
            finally:
                os.kill(prog.pid, signal.SIGCONT)

        cases = [
            # what, what is done once the first frame is up, lost
            ("the compositor is killed", lambda prog: kill_group(self.sway.proc.pid), True),
            ("the compositor drops it while it is stopped", overflow, True),
            ("the compositor closes the window", lambda prog: subprocess.run(
                ["swaymsg", '[app_id="xyscope"] kill'], env=self.sway.env(), check=True, timeout=10,
                stdout=subprocess.DEVNULL), False),
        ]
        for what, act, lost in cases:
            with self.subTest(what):
                if self.sway.proc.poll() is not None:
                    self.sway = Sway(tempfile.mkdtemp(dir=self.tmp), hold_keyboard=True)
                    self.addCleanup(self.sway.close)
                    self.sway.keys("a")
                prog = self.start()
                self.assert_shows(prog, self.rendered(), "first frame")
                act(prog)
                code, lines = prog.wait()
                if lost:
                    self.assertEqual(code, 1, lines)
                    self.assertEqual(len(lines), 1, lines)
                    self.assertRegex(lines[0], "^xyscope: lost the Wayland display: .+")
                else:
                    self.assertEqual((code, lines), (0, farewell()))

    def test_a_compositor_lost_while_the_window_opens_is_exit_one_not_a_wait_forever(self):
        # The window is being made some 20 to 60 ms after the start.
        if sdl_version() >= (2, 28, 0):
            # Newer SDL makes the first window surface through EGL, and
            # crashes inside SDL_GetWindowSurface when the compositor goes
            # then (SDL 2.32.4, Debian 13); nothing before or after that call
            # can catch it.
            self.skipTest(f"SDL {'.'.join(map(str, sdl_version()))} crashes in its own window surface code")
        # SDL 2.26 too can crash in its own first present when the compositor
        # goes at that very moment (seen once in a loaded run, at 20 ms):
        # such a run is let pass, but every run must end at once, and most
        # with exit 1 and the reason.
        clean = 0
        delays = (0.02, 0.03, 0.04, 0.05, 0.06, 0.08)
        for delay in delays:
            with self.subTest(delay=delay):
                self.sway = Sway(tempfile.mkdtemp(dir=self.tmp), hold_keyboard=True)
                self.addCleanup(self.sway.close)
                prog = self.start()
                time.sleep(delay)
                kill_group(self.sway.proc.pid)
                code, lines = prog.wait(timeout=10)
                if code == -signal.SIGSEGV and not lines:
                    print(f"delay {delay}: SDL crashed in its first present", file=sys.stderr)
                    continue
                self.assertEqual(code, 1, lines)
                self.assertEqual(len(lines), 1 + (lines[0] == GUARD), lines)
                self.assertRegex(lines[-1], "^xyscope: (lost the Wayland display|cannot open a window): .+")
                clean += 1
        self.assertGreater(clean, len(delays) // 2, "most runs end with exit 1 and the reason")

    def test_esc_says_only_goodbye_on_the_terminal_and_exits_zero(self):
        prog = self.start()
        self.assert_shows(prog, self.rendered(), "first frame")
        self.sway.keys("Escape")
        code, lines = prog.wait()
        self.assertEqual(code, 0)
        self.assertEqual(lines, farewell())


class ClientSideDecorationTest(WaylandTest):
    """xyscope in a weston nested in sway, where libdecor draws the title bar."""

    def start_nested(self):
        # weston's own Wayland backend crashes at its first focus on a seat
        # whose keyboard sent no keymap, so it comes first. The keyboard
        # xyscope sees is then weston's.
        log = open(os.path.join(self.tmp, "weston.log"), "wb")
        self.addCleanup(log.close)
        self.weston = subprocess.Popen(
            ["weston", "--backend=wayland-backend.so", "--use-pixman", "--width=800", "--height=600",
             "--socket=weston-xyscope", "--idle-time=0"],
            env=self.sway.compositor_env(self.sway.env()), stdin=subprocess.DEVNULL, stdout=log,
            stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=compositor_user)
        self.addCleanup(lambda: (kill_group(self.weston.pid), self.weston.wait()))
        wait_for(lambda: os.path.exists(os.path.join(self.sway.runtime, "weston-xyscope")) or self.weston.poll(),
                 "weston's socket")
        self.assertIsNone(self.weston.poll(), "weston exited at start")

    def start(self, **env):
        return super().start(WAYLAND_DISPLAY="weston-xyscope", **env)

    def test_the_title_bar_is_drawn_from_the_first_frame(self):
        prog = self.start()
        shot, (left, top) = self.assert_shows(prog, self.rendered(), "first frame")
        width, _, body = shot
        # The bar above the frame: one flat colour with the title's letters on it.
        band = [body[(y * width + x) * 3:(y * width + x) * 3 + 3] for y in range(max(0, top - 20), top - 2)
                for x in range(left, left + W)]
        self.assertTrue(band, "the frame is at the top of the screen, with no room for a title bar")
        flat = max(set(band), key=band.count)
        self.assertGreater(band.count(flat), 0.8 * len(band), "no flat title bar above the frame")
        self.assertGreater(len(set(band)), 3, "no title text in the bar above the frame")

    def test_libdecor_without_plugins_says_nothing_on_the_terminal(self):
        empty = os.path.join(self.tmp, "no-plugins")
        os.mkdir(empty)
        prog = self.start(LIBDECOR_PLUGIN_DIR=empty)
        self.assert_shows(prog, self.rendered(), "first frame")
        self.sway.keys("Escape")
        code, lines = prog.wait()
        self.assertEqual(code, 0)
        self.assertEqual(lines, farewell(), "only the farewell: no libdecor notes")


if __name__ == "__main__":
    xyscope_e2e.BUILD = os.path.abspath(sys.argv.pop(1))
    require_tools()
    unittest.main(verbosity=2)
