#!/usr/bin/env python3
"""xyscope-render as a new user meets it: good runs, help, bad input, and
every kind of place the picture and the labels may be sent.

Usage: render_cli.py BUILD_DIR [unittest arguments...]
"""

import os
import pty
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

RENDER = None
PNG_MAGIC = b"\x89PNG\r\n\x1a\n"
LABELS = [
    '"Эталонный" сигнал на входе X: 100 SIN(1f+0*PI/12)',
    "Исследуемый сигнал на входе Y: 100 SIN(3f+3*PI/12)",
]
NOBODY = 65534
AS_ROOT = os.geteuid() == 0


def become_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


# As root, the rows a person would run as an ordinary user run as nobody.
USER = become_nobody if AS_ROOT else None


def posix_acl(*entries):
    """The system.posix_acl_access value for (tag, permissions, id) entries:
    what setfacl writes."""
    return struct.pack("<I", 2) + b"".join(struct.pack("<HHI", *entry) for entry in entries)


NO_ID = 0xFFFFFFFF
# u::rw-, u:nobody:rw-, g::r--, m::rw-, o::r--  (the mode reads 0664)
ACL_NOBODY_RW = posix_acl((0x01, 6, NO_ID), (0x02, 6, NOBODY), (0x04, 4, NO_ID), (0x10, 6, NO_ID),
                          (0x20, 4, NO_ID))


def run(*args, cwd=None, **kwargs):
    kwargs.setdefault("capture_output", True)
    return subprocess.run([RENDER, *args], text=True, cwd=cwd, timeout=60, **kwargs)


def run_bytes(*args, **kwargs):
    kwargs.setdefault("capture_output", True)
    return subprocess.run([RENDER, *args], timeout=60, **kwargs)


class RenderCli(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="xyscope-render-")
        self.addCleanup(self.dir.cleanup)

    def files(self):
        return sorted(os.listdir(self.dir.name))

    def path(self, name):
        return os.path.join(self.dir.name, name)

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
        for name in ("Home", "PgDn", "F12", "Backspace", "NAME*N", "--version"):
            self.assertIn(name, r.stdout)

    def test_version_is_one_line(self):
        r = run("--version")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertRegex(r.stdout, r"^xyscope-render \d+\.\d+\S*\n$")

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
            (["Home", "--out", out, "--scale", "2", "--scale", "3"], "--scale given twice"),
            (["\x1b[2J\x1b]0;title\x07", "--out", out], 'unknown key "\\x1B[2J\\x1B]0;title\\x07"'),
            (["Home\nEnd", "--out", out], 'unknown key "Home\\nEnd"'),
            (["y" * 500, "--out", out], 'unknown key "' + "y" * 60 + '..."'),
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

    def test_the_picture_goes_where_the_path_leads_without_replacing_it(self):
        real = self.path("real.png")
        with open(real, "w") as f:
            f.write("old")
        os.chmod(real, 0o640)
        os.symlink("real.png", self.path("link.png"))
        os.symlink("fresh.png", self.path("dangling.png"))
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        received = []
        def read_fifo():
            with open(fifo, "rb") as f:
                received.append(f.read())
        # A daemon, so that a writer that never opens the FIFO cannot hang us.
        reader = threading.Thread(target=read_fifo, daemon=True)
        reader.start()
        r = run("Left", "Left", "Up*3", "--out", fifo)
        reader.join(30)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(received and received[0].startswith(PNG_MAGIC), "the FIFO's reader gets the picture")
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO is still a FIFO")
        for name in ("link.png", "dangling.png"):
            r = run("Left", "Left", "Up*3", "--out", self.path(name))
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(os.path.islink(self.path(name)), name + " is still a link")
        for name in ("real.png", "fresh.png"):
            with open(self.path(name), "rb") as f:
                self.assertTrue(f.read().startswith(PNG_MAGIC), name)
        self.assertEqual(stat.S_IMODE(os.stat(real).st_mode), 0o640, "the old file's permissions stay")
        self.assertEqual(self.files(), ["dangling.png", "fifo", "fresh.png", "link.png", "real.png"])

    def test_a_picture_can_be_piped(self):
        # A faulty renderer would rename its file over /dev/stdout for the
        # whole machine; as root, that row runs as nobody, who cannot.
        os.chmod(self.dir.name, 0o777)
        demote = (lambda: (os.setgid(NOBODY), os.setuid(NOBODY))) if os.geteuid() == 0 else None
        for out, preexec in (("-", None), ("/dev/stdout", demote)):
            with self.subTest(out=out):
                r = run_bytes("Left", "Left", "Up*3", "--out", out, cwd=self.dir.name, preexec_fn=preexec)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr.decode().splitlines(), LABELS, "the labels step aside to stderr")
                self.assertTrue(r.stdout.startswith(PNG_MAGIC))
                self.assertTrue(r.stdout.endswith(b"IEND\xaeB`\x82"), "the whole picture and nothing after it")
                self.assertEqual(self.files(), [])

    def test_a_picture_or_sound_is_never_written_on_a_terminal(self):
        for option, magic, said in (("--out", b"PNG", b"will not write a picture on a terminal"),
                                    ("--wav", b"RIFF", b"will not write sound on a terminal")):
            with self.subTest(option=option):
                pid, master = pty.fork()
                if pid == 0:
                    os.chdir(self.dir.name)
                    os.execv(RENDER, [RENDER, option, "-"])
                shown = b""
                while True:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:
                        break
                    if not chunk:
                        break
                    shown += chunk
                _, status = os.waitpid(pid, 0)
                os.close(master)
                self.assertEqual(os.waitstatus_to_exitcode(status), 2)
                self.assertNotIn(magic, shown)
                self.assertIn(said, shown)
                self.assertEqual(self.files(), [])

    def test_a_file_the_user_may_not_write_is_left_as_it_was(self):
        target = self.path("theirs.png")
        with open(target, "w") as f:
            f.write("keep me")
        links_before = os.stat(target).st_nlink
        os.link(target, self.path("hardlink.png"))
        # The folder is open to all, so only the file's own permissions stand
        # in the way of replacing it.
        os.chmod(self.dir.name, 0o777)
        as_root = os.geteuid() == 0
        if as_root:
            # Root may write anything; the renderer runs as nobody instead.
            os.chmod(target, 0o644)
            demote = lambda: (os.setgid(NOBODY), os.setuid(NOBODY))
        else:
            os.chmod(target, 0o444)
            demote = None
        r = run("Home", "--out", target, preexec_fn=demote)
        self.assertEqual(r.returncode, 2)
        self.assertEqual(r.stdout, "")
        self.assertEqual(r.stderr, f'xyscope-render: cannot write "{target}": Permission denied\n')
        with open(target) as f:
            self.assertEqual(f.read(), "keep me")
        self.assertEqual(os.stat(target).st_nlink, links_before + 1, "its hard link still holds")
        self.assertEqual(self.files(), ["hardlink.png", "theirs.png"])

    def test_a_file_size_limit_is_named_in_one_line_and_leaves_nothing(self):
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))
        for scale in ("1", "8"):
            with self.subTest(scale=scale):
                r = run("Left", "Left", "Up*3", "--out", self.path("fig.png"), "--scale", scale, preexec_fn=limit)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, "")
                self.assertEqual(r.stderr, f'xyscope-render: cannot write "{self.path("fig.png")}": File too large\n')
                self.assertEqual(self.files(), [])

    def test_labels_that_cannot_be_printed_are_an_error(self):
        out = self.path("fig.png")
        closed = run("Home", "--out", out, stdout=None, stderr=subprocess.PIPE, capture_output=False,
                     preexec_fn=lambda: os.close(1))
        self.assertEqual(closed.returncode, 2)
        self.assertEqual(closed.stderr, "xyscope-render: cannot print the labels: standard output is closed\n")
        read_end, write_end = os.pipe()
        os.close(read_end)
        broken = run("Home", "--out", out, stdout=write_end, stderr=subprocess.PIPE, capture_output=False,
                     preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        os.close(write_end)
        self.assertEqual(broken.returncode, 2)
        self.assertEqual(broken.stderr, "xyscope-render: cannot print the labels: Broken pipe\n")

    def test_exit_2_for_labels_that_cannot_be_printed_leaves_the_path_as_it_was(self):
        # The labels are printed before the picture lands, so whatever keeps
        # them from the user also keeps the old file, or the lack of one.
        os.chmod(self.dir.name, 0o777)

        def closed():
            return {"stdout": None, "preexec_fn": lambda: os.close(1)}

        def full():
            # Only as nobody: nothing aimed at a device runs as root.
            return {"stdout": open("/dev/full", "wb"), "preexec_fn": USER}

        def no_reader():
            read_end, write_end = os.pipe()
            os.close(read_end)
            return {"stdout": write_end}  # and SIGPIPE as the shell leaves it

        cases = [(closed, "standard output is closed"), (full, "No space left on device"),
                 (no_reader, "Broken pipe")]
        for make, cause in cases:
            for old in (b"old picture", None):
                with self.subTest(stdout=make.__name__, old=old):
                    out = self.path("fig.png")
                    if old is not None:
                        with open(out, "wb") as f:
                            f.write(old)
                        os.chmod(out, 0o666)
                    kwargs = make()
                    r = run("Home", "--out", out, stderr=subprocess.PIPE, capture_output=False, **kwargs)
                    if isinstance(kwargs["stdout"], int):
                        os.close(kwargs["stdout"])
                    elif kwargs["stdout"] is not None:
                        kwargs["stdout"].close()
                    self.assertEqual(r.returncode, 2)
                    self.assertEqual(r.stderr, f"xyscope-render: cannot print the labels: {cause}\n")
                    if old is None:
                        self.assertEqual(self.files(), [], "no new file")
                    else:
                        self.assertEqual(self.files(), ["fig.png"])
                        with open(out, "rb") as f:
                            self.assertEqual(f.read(), old, "the old picture stays")
                        os.unlink(out)

    def test_a_picture_for_a_pipe_with_no_reader_is_one_line_and_exit_2(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        r = run("Home", "--out", "-", stdout=write_end, stderr=subprocess.PIPE, capture_output=False)
        os.close(write_end)
        self.assertEqual((r.returncode, r.stderr), (2, 'xyscope-render: cannot write "-": Broken pipe\n'))

    def test_a_replaced_file_keeps_who_may_read_and_write_it(self):
        os.chmod(self.dir.name, 0o777)

        def theirs(path):
            os.chown(path, NOBODY, NOBODY)
            os.chmod(path, 0o640)
            os.setxattr(path, "user.topic", b"figure 3")

        def with_acl(path):
            os.setxattr(path, "system.posix_acl_access", ACL_NOBODY_RW)
            os.setxattr(path, "user.topic", b"figure 3")

        def nobodys_with_acl(path):
            os.chown(path, NOBODY, NOBODY)
            os.setxattr(path, "system.posix_acl_access", posix_acl(
                (0x01, 6, NO_ID), (0x02, 6, 0), (0x04, 4, NO_ID), (0x10, 6, NO_ID), (0x20, 0, NO_ID)))

        def group_not_the_writers(path):
            # nobody may write it, but cannot give a new file the group root.
            os.chown(path, NOBODY, 0)
            os.chmod(path, 0o664)

        def hard_linked(path):
            os.link(path, self.path("also.png"))

        # (what the file is, how it is made, who runs the renderer, needs root)
        cases = [
            ("another user's file, written by root", theirs, None, True),
            ("a file with an ACL naming nobody", with_acl, None, False),
            ("nobody's own file with an ACL naming root", nobodys_with_acl, become_nobody, True),
            ("nobody's file in a group nobody is not in", group_not_the_writers, become_nobody, True),
            ("a file with a second hard link", hard_linked, USER, False),
        ]
        for what, make, user, needs_root in cases:
            with self.subTest(what):
                if needs_root and not AS_ROOT:
                    continue
                out = self.path("fig.png")
                with open(out, "wb") as f:
                    f.write(b"old picture " * 1000)
                os.chmod(out, 0o644)
                make(out)
                if user is not None and not needs_root:
                    os.chown(out, NOBODY, NOBODY)
                before = self.access(out)
                r = run("Left", "Left", "Up*3", "--out", out, preexec_fn=user)
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                self.assertEqual(self.access(out), before, "the same owner, group, mode, ACL and attributes")
                for name in self.files():
                    with open(self.path(name), "rb") as f:
                        picture = f.read()
                    self.assertTrue(picture.startswith(PNG_MAGIC), name)
                    self.assertTrue(picture.endswith(b"IEND\xaeB`\x82"), name + " ends where the picture does")
                if make is theirs:
                    pid = os.fork()
                    if pid == 0:
                        try:
                            become_nobody()
                            with open(out, "rb") as f:
                                f.read()
                            os._exit(0)
                        except BaseException:
                            os._exit(1)
                    self.assertEqual(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]), 0,
                                     "its owner can still read it")
                for name in self.files():
                    os.unlink(self.path(name))

    @staticmethod
    def access(path):
        st = os.stat(path)
        return (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode),
                {name: os.getxattr(path, name) for name in sorted(os.listxattr(path))})

    def test_a_writable_file_in_a_folder_that_takes_no_new_names_is_written_in_place(self):
        # As root every folder takes new names; the renderer runs as nobody.
        os.chmod(self.dir.name, 0o755)
        folder = self.path("handouts")
        os.mkdir(folder)
        out = os.path.join(folder, "fig.png")

        def limit():
            if USER:
                USER()
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))

        # (old picture, scale, preexec, exit code, stderr)
        cases = [
            (b"a longer old picture " * 5000, "1", USER, 0, ""),
            (b"old picture", "8", limit, 2, f'xyscope-render: cannot write "{out}": File too large\n'),
        ]
        for old, scale, preexec, code, stderr in cases:
            with self.subTest(scale=scale, code=code):
                os.chmod(folder, 0o755)
                for name in os.listdir(folder):
                    os.unlink(os.path.join(folder, name))
                with open(out, "wb") as f:
                    f.write(old)
                if AS_ROOT:
                    os.chown(folder, NOBODY, NOBODY)
                    os.chown(out, NOBODY, NOBODY)
                os.chmod(folder, 0o555)
                inode = os.stat(out).st_ino
                r = run("Left", "Left", "Up*3", "--out", out, "--scale", scale, preexec_fn=preexec)
                self.assertEqual((r.returncode, r.stderr), (code, stderr))
                self.assertEqual(os.listdir(folder), ["fig.png"])
                self.assertEqual(os.stat(out).st_ino, inode, "the same file")
                with open(out, "rb") as f:
                    picture = f.read()
                if code == 0:
                    self.assertTrue(picture.startswith(PNG_MAGIC))
                    self.assertTrue(picture.endswith(b"IEND\xaeB`\x82"), "cut to the new picture's length")
                else:
                    self.assertEqual(picture, old, "a full disk stops the write before the old picture is touched")
        os.chmod(folder, 0o755)

    def test_writers_at_once_to_a_file_written_in_place_leave_one_whole_picture(self):
        # Pictures of different sizes, so that one writer's cut could fall
        # inside another's picture.
        runs = [(["Left", "Left", "Up*3"], "1"), (["Home*10"], "3"), (["End*5", "Right"], "2")] * 10
        expected = []
        for i, (keys, scale) in enumerate(runs[:3]):
            run(*keys, "--out", self.path(f"expected{i}.png"), "--scale", scale)
            with open(self.path(f"expected{i}.png"), "rb") as f:
                expected.append(f.read())
        out = self.path("fig.png")
        with open(out, "wb") as f:
            f.write(b"old picture")
        os.link(out, self.path("also.png"))
        procs = [subprocess.Popen([RENDER, *keys, "--out", out, "--scale", scale], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE) for keys, scale in runs]
        for proc in procs:
            _, err = proc.communicate(timeout=60)
            self.assertEqual((proc.returncode, err), (0, b""))
        with open(out, "rb") as f:
            self.assertIn(f.read(), expected)

    def test_names_as_long_as_the_file_system_allows_and_paths_past_4096_bytes_work(self):
        # 20 folders of 250 bytes: a path of some 5,000 bytes, made a folder
        # at a time, since no single call takes it whole.
        deep = self.dir.name
        fd = os.open(deep, os.O_DIRECTORY)
        for i in range(20):
            name = f"{i:02}" + "d" * 248
            os.mkdir(name, dir_fd=fd)
            next_fd = os.open(name, os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = next_fd
            deep = os.path.join(deep, name)
        self.addCleanup(os.close, fd)
        self.addCleanup(os.close, top := os.open(self.dir.name, os.O_DIRECTORY))
        self.assertGreater(len(deep), 4096)
        long_name = "f" * 251 + ".png"
        cases = [
            ("a new file with a 255-byte name", self.dir.name, top, long_name),
            ("an old file with a 255-byte name", self.dir.name, top, long_name),
            ("a new file past 4096 bytes", deep, fd, "fig.png"),
            ("an old file past 4096 bytes", deep, fd, "fig.png"),
        ]
        for what, folder, folder_fd, name in cases:
            with self.subTest(what):
                if what.startswith("an old"):
                    with os.fdopen(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=folder_fd),
                                   "wb") as f:
                        f.write(b"old picture")
                r = run("Left", "Left", "Up*3", "--out", os.path.join(folder, name))
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                with os.fdopen(os.open(name, os.O_RDONLY, dir_fd=folder_fd), "rb") as f:
                    self.assertTrue(f.read().startswith(PNG_MAGIC))
                listing = sorted(os.listdir(folder_fd))
                self.assertEqual([n for n in listing if not n.startswith("00d")], [name], "no temporary file")
                os.unlink(name, dir_fd=folder_fd)

    def test_a_signal_while_the_picture_is_written_removes_the_temporary_file(self):
        # Standard output is a pipe already full: the renderer waits to print
        # the labels with the new picture written beside the old one, as it
        # would on a slow disk.
        out = self.path("fig.png")
        for signo in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signo.name):
                with open(out, "wb") as f:
                    f.write(b"old picture")
                read_end, write_end = os.pipe()
                os.set_blocking(write_end, False)
                try:
                    while True:
                        os.write(write_end, b"x" * 4096)
                except BlockingIOError:
                    pass
                os.set_blocking(write_end, True)
                proc = subprocess.Popen([RENDER, "Home", "--out", out, "--scale", "8"], stdout=write_end,
                                        stderr=subprocess.PIPE)
                try:
                    deadline = time.monotonic() + 30
                    while len(self.files()) < 2 and proc.poll() is None and time.monotonic() < deadline:
                        time.sleep(0.01)
                    self.assertEqual(len(self.files()), 2, "a temporary file beside the old one")
                    proc.send_signal(signo)
                    proc.wait(30)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    proc.stderr.close()
                    os.close(read_end)
                    os.close(write_end)
                self.assertEqual(proc.returncode, -signo, "the signal's own end")
                self.assertEqual(self.files(), ["fig.png"])
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), b"old picture")

    def test_closed_standard_descriptors_take_no_file_of_ours(self):
        # stdin and stderr closed: the picture must not land on fd 0 or 2,
        # and the labels still reach stdout.
        def close_0_2():
            os.close(0)
            os.close(2)
        r = run("Left", "Left", "Up*3", "--out", self.path("fig.png"), stdin=None, stdout=subprocess.PIPE,
                stderr=None, capture_output=False, preexec_fn=close_0_2)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stdout.splitlines(), LABELS)
        with open(self.path("fig.png"), "rb") as f:
            self.assertTrue(f.read().startswith(PNG_MAGIC))
        all_closed = run("Home", "--out", self.path("all.png"), stdin=None, stdout=None, stderr=None,
                         capture_output=False, preexec_fn=lambda: [os.close(fd) for fd in (0, 1, 2)])
        self.assertEqual(all_closed.returncode, 2, "the labels could not be printed")

    def test_without_a_terminal_labels_go_to_stdout_and_complaints_to_stderr(self):
        cases = [
            (["Left", "Left", "Up*3", "--out", "fig.png"], 0, "\n".join(LABELS) + "\n", ""),
            (["Hom", "--out", "fig.png"], 2, "", 'xyscope-render: unknown key "Hom" (see --help for the key names)\n'),
            (["--out", "no/such/fig.png"], 2, "", 'xyscope-render: cannot write "no/such/fig.png": '
                                                  "No such file or directory\n"),
        ]
        for args, code, stdout, stderr in cases:
            with self.subTest(args=args):
                r = run(*args, cwd=self.dir.name, stdin=subprocess.DEVNULL, start_new_session=True)
                self.assertEqual((r.returncode, r.stdout, r.stderr), (code, stdout, stderr))


class Locales(unittest.TestCase):
    """The labels in the code set of the user's locale, as the farewell is."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="xyscope-locales-")
        cls.made = {}
        for name, charmap in (("ru_RU.CP866", "IBM866"), ("ru_RU.KOI8-R", "KOI8-R"), ("ru_RU.CP1251", "CP1251")):
            made = subprocess.run(["localedef", "-c", "-i", "ru_RU", "-f", charmap, os.path.join(cls.dir, name)],
                                  capture_output=True, timeout=120) if shutil.which("localedef") else None
            cls.made[name] = made is not None and os.path.isdir(os.path.join(cls.dir, name))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, True)

    def test_labels_are_printed_in_the_locales_code_set(self):
        work = tempfile.mkdtemp(prefix="xyscope-render-")
        self.addCleanup(shutil.rmtree, work, True)
        cases = [("C.UTF-8", "utf-8"), ("ru_RU.CP866", "cp866"), ("ru_RU.KOI8-R", "koi8_r"),
                 ("ru_RU.CP1251", "cp1251")]
        for locale, codec in cases:
            with self.subTest(locale=locale):
                if locale in self.made and not self.made[locale]:
                    if os.environ.get("CI") == "true":
                        self.fail(f"cannot make the {locale} locale with localedef")
                    self.skipTest(f"localedef cannot make {locale}")
                env = dict(os.environ, LOCPATH=self.dir, LC_ALL=locale)
                r = run_bytes("Left", "Left", "Up*3", "--out", os.path.join(work, "fig.png"), env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, ("\n".join(LABELS) + "\n").encode(codec))


if __name__ == "__main__":
    RENDER = os.path.join(os.path.abspath(sys.argv.pop(1)), "xyscope-render")
    unittest.main(verbosity=2)
