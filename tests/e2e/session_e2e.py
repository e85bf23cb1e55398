#!/usr/bin/env python3
"""xyscope as a process among others: with no terminal, with closed standard
descriptors, with signals it inherited as ignored, in a non-UTF-8 locale, and
the raw bytes a terminal shows on Ctrl+C.

Each test starts its own Xvfb; every process it starts is killed when it ends.

Usage: session_e2e.py BUILD_DIR [unittest arguments...]
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xyscope_e2e as e2e  # noqa: E402  (the X server, the pty runner and the texts)

BUILD = None


def farewell_bytes(encoding="utf-8"):
    """The two closing lines as the terminal gets them."""
    return "".join(line + "\n" for line in e2e.farewell()).encode(encoding)


def x_env(x, **extra):
    env = x.env()
    env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.update(extra)
    return env


def find_window(env, alive):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        if not alive():
            raise AssertionError("xyscope exited before its window appeared")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "xyscope"], env=env,
                               capture_output=True, text=True)
        if found.stdout.split():
            window = found.stdout.split()[0]
            subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True, timeout=10,
                           stdout=subprocess.DEVNULL)
            return window
        time.sleep(0.05)
    raise AssertionError("no xyscope window appeared")


def keys(env, *names):
    subprocess.run(["xdotool", "key", "--delay", "0", *names], env=env, check=True, timeout=60)


class Detached:
    """xyscope in a session of its own (no controlling terminal), with
    stdout and stderr on separate pipes."""

    def __init__(self, test, env, preexec=None, pipes=True):
        out = subprocess.PIPE if pipes else None
        self.proc = subprocess.Popen([os.path.join(BUILD, "xyscope")], env=env, stdin=subprocess.DEVNULL if pipes
                                     else None, stdout=out, stderr=out, start_new_session=True, preexec_fn=preexec)
        test.addCleanup(self.kill)

    def alive(self):
        return self.proc.poll() is None

    def finish(self, timeout=20):
        """Exit code, stdout and stderr as bytes."""
        out, err = self.proc.communicate(timeout=timeout)
        return self.proc.returncode, out, err

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.communicate()


class WithX(unittest.TestCase):
    def setUp(self):
        self.x = e2e.XServer()
        self.addCleanup(self.x.close)


class NoTerminalTest(WithX):
    def close_window(self, p, env):
        subprocess.run([os.path.join(BUILD, "tests", "xhelper"), "close", self.window], env=env, check=True,
                       timeout=10)
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="xyscope-locales-")
        if shutil.which("localedef"):
            subprocess.run(["localedef", "-c", "-i", "ru_RU", "-f", "KOI8-R", os.path.join(cls.locales, "ru_RU.KOI8-R")],
                           capture_output=True, timeout=120)
        cls.koi8 = os.path.isdir(os.path.join(cls.locales, "ru_RU.KOI8-R"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, True)

    def test_the_farewell_goes_to_stdout_and_complaints_to_stderr(self):
        no_display = {k: v for k, v in x_env(self.x).items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        koi8 = x_env(self.x, LOCPATH=self.locales, LC_ALL="ru_RU.KOI8-R")
        cases = [
            # what, environment, what is done once the window is up, exit code, stdout
            ("Esc", x_env(self.x), lambda p, env: keys(env, "Escape"), 0, farewell_bytes()),
            ("Esc in a KOI8-R locale", koi8, lambda p, env: keys(env, "Escape"), 0, farewell_bytes("koi8_r")),
            ("closing the window", x_env(self.x), self.close_window, 0, farewell_bytes()),
            ("Ctrl+Pause", x_env(self.x), lambda p, env: keys(env, "ctrl+Pause"), 255, b"^C\n"),
            ("kill -INT", x_env(self.x), lambda p, env: p.proc.send_signal(signal.SIGINT), 255, b"^C\n"),
            ("no display", no_display, None, 1, (e2e.GUARD + "\n").encode()),
        ]
        for what, env, act, code, stdout in cases:
            with self.subTest(what):
                if "KOI8" in what and not self.koi8:
                    if os.environ.get("CI") == "true":
                        self.fail("localedef cannot make ru_RU.KOI8-R")
                    self.skipTest("localedef cannot make ru_RU.KOI8-R")
                p = Detached(self, env)
                if act:
                    self.window = find_window(env, p.alive)
                    act(p, env)
                got_code, out, err = p.finish()
                self.assertEqual((got_code, out), (code, stdout), err.decode(errors="replace"))
                if what == "no display":
                    self.assertEqual(len(err.splitlines()), 1, err)
                    self.assertTrue(err.startswith(b"xyscope: cannot open a window: "), err)
                else:
                    self.assertEqual(err, b"")

    def test_a_farewell_that_cannot_be_written_is_one_line_on_stderr_and_exit_two(self):
        def full_disk():
            # As nobody when the test runs as root: nothing aimed at /dev
            # runs as root.
            if os.geteuid() == 0:
                os.setgroups([])
                os.setgid(65534)
                os.setuid(65534)
            fd = os.open("/dev/full", os.O_WRONLY)
            os.dup2(fd, 1)
            os.close(fd)

        env = x_env(self.x)
        for what, reason in (("a pipe nobody reads", b"Broken pipe"), ("a full disk", b"No space left on device")):
            with self.subTest(what):
                reader, writer = os.pipe()
                os.close(reader)
                proc = subprocess.Popen([os.path.join(BUILD, "xyscope")], env=env, stdin=subprocess.DEVNULL,
                                        stdout=writer, stderr=subprocess.PIPE, start_new_session=True,
                                        preexec_fn=full_disk if what == "a full disk" else None)
                os.close(writer)
                self.addCleanup(lambda: proc.poll() is None and proc.kill())
                find_window(env, lambda: proc.poll() is None)
                keys(env, "Escape")
                _, err = proc.communicate(timeout=20)
                self.assertEqual((proc.returncode, err),
                                 (2, b"xyscope: cannot write on standard output: " + reason + b"\n"))


class ProcessTest(WithX):
    def test_closed_standard_descriptors_become_dev_null(self):
        env = x_env(self.x)
        p = Detached(self, env, preexec=lambda: [os.close(fd) for fd in (0, 1, 2)], pipes=False)
        find_window(env, p.alive)
        # By now the terminal is looked for and the X connection is open;
        # neither may sit on 0, 1 or 2.
        fds = {fd: os.readlink(f"/proc/{p.proc.pid}/fd/{fd}") if os.path.exists(f"/proc/{p.proc.pid}/fd/{fd}")
               else "closed" for fd in (0, 1, 2)}
        self.assertEqual(fds, {0: "/dev/null", 1: "/dev/null", 2: "/dev/null"})
        keys(env, "Escape")
        self.assertEqual(p.proc.wait(20), 0)

    def test_inherited_ignored_signals_stay_ignored(self):
        env = x_env(self.x)
        for sig, what in ((signal.SIGHUP, "nohup"), (signal.SIGINT, "started in the background by a script"),
                          (signal.SIGTERM, "SIGTERM ignored")):
            with self.subTest(what):
                p = Detached(self, env, preexec=lambda sig=sig: signal.signal(sig, signal.SIG_IGN))
                find_window(env, p.alive)
                p.proc.send_signal(sig)
                time.sleep(0.3)
                self.assertTrue(p.alive(), f"{what}: xyscope died of {sig.name}")
                keys(env, "Escape")
                got = p.finish()
                self.assertEqual(got, (0, farewell_bytes(), b""), got[2].decode(errors="replace"))

    def test_sigterm_and_sighup_end_it_as_they_end_any_program(self):
        env = x_env(self.x)
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(sig.name):
                p = Detached(self, env)
                find_window(env, p.alive)
                p.proc.send_signal(sig)
                self.assertEqual(p.finish(), (-sig, b"", b""))


class TerminalTest(WithX):
    """The bytes the terminal gets, line breaks and all."""

    def test_ctrl_break_shows_caret_c_once_with_its_line_break(self):
        cases = [
            ("Ctrl+C typed in the terminal, which echoes ^C itself", lambda prog, env: os.write(prog.fd, b"\x03")),
            ("kill -INT", lambda prog, env: os.kill(prog.pid, signal.SIGINT)),
            ("Ctrl+Pause in the window", lambda prog, env: keys(env, "ctrl+Pause")),
        ]
        for what, act in cases:
            with self.subTest(what):
                env = x_env(self.x)
                prog = e2e.Program(env)
                self.addCleanup(prog.kill)
                find_window(env, prog.running)
                act(prog, env)
                code, _ = prog.wait()
                self.assertEqual(code, 255)
                self.assertEqual(prog.output, b"^C\r\n")


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    e2e.BUILD = BUILD
    e2e.require("Xvfb")
    e2e.require("xdotool")
    unittest.main(verbosity=2)
