"""What the window benchmarks share: an Xvfb sized for a window scale, the
two programs under test started at that scale, the program's own window,
and readings of a process's CPU time and memory from /proc."""

import os
import select
import signal
import subprocess
import sys
import time

W, H = 640, 480


# SDL 2.26 sends its wake-up event for a key that arrives during the event
# wait on a second X connection. When the program closes its window at once
# (Esc), the server can take the close first; the late wake-up then fails
# with BadWindow, and Xlib's default handler ends the program with status 1
# in SDL_Quit. That happens after every figure is taken, to xyscope and to
# the floor alike, so it is noted, not fatal. Any other failure is.
SDL_TEARDOWN_RACE = ("BadWindow", "X_SendEvent")


def check_exit(name, code, stderr=""):
    if code == 0:
        return
    said = " ".join(stderr.split())[:300]
    if code == 1 and all(word in stderr for word in SDL_TEARDOWN_RACE):
        note(f"{name} ended with 1 after Esc, by SDL's wake-up race: {said}")
        return
    raise SystemExit(f"{name} ended with {code}: {said}")


class Build:
    """The programs of one build directory."""

    def __init__(self, build_dir):
        self.dir = os.path.abspath(build_dir)
        self.xbench = os.path.join(self.dir, "bench", "xbench")
        self.present_count = os.path.join(self.dir, "bench", "libpresent_count.so")

    def command(self, name, scale):
        """xyscope picks its own scale from the screen; the floor is told it."""
        if name == "xyscope":
            return [os.path.join(self.dir, "xyscope")]
        return [os.path.join(self.dir, "bench", "min_sdl_window"), "--scale", str(scale)]


class Xvfb:
    """An Xvfb whose screen makes xyscope start at `scale`: the largest whole
    scale that fits the usable area, with a margin too small for the next."""

    def __init__(self, scale):
        self.scale = scale
        self.size = (W * scale + 64, H * scale + 64)
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[w], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            if not select.select([r], [], [], max(0.0, deadline - time.monotonic()))[0]:
                self.close()
                raise SystemExit("Xvfb did not start")
            chunk = os.read(r, 16)
            if not chunk:
                self.close()
                raise SystemExit("Xvfb exited at start")
            number += chunk
        os.close(r)
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        self.env["DISPLAY"] = self.display

    def close(self):
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def own_window(build, env, pid):
    """The program's own top-level window (not the root, which
    `xdotool search --pid` can list first on Xvfb)."""
    out = subprocess.run([build.xbench, "window", str(pid)], env=env, capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise SystemExit(f"no window of process {pid}: {out.stderr.strip()}")
    return out.stdout.strip()


def window_size(env, window):
    out = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True, check=True).stdout
    fields = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    return int(fields["Width"]), int(fields["Height"])


def xbench(build, env, *args, timeout=600, allow=()):
    """Runs an xbench mode; its output words. Exit codes in `allow` pass with a note."""
    out = subprocess.run([build.xbench, *map(str, args)], env=env, capture_output=True, text=True, timeout=timeout)
    if out.returncode in allow:
        note(out.stderr.strip())
    elif out.returncode != 0:
        raise SystemExit(f"xbench {args[0]} failed: {out.stderr.strip()}")
    return out.stdout.split()


def note(text):
    print(f"note: {text}", file=sys.stderr, flush=True)


def cpu_ns(pid):
    """CPU time the process has run, from the scheduler, in nanoseconds."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            total += int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0])
        except FileNotFoundError:  # a thread that just ended
            pass
    return total


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def rss_kb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def gl_loaded(pid):
    maps = open(f"/proc/{pid}/maps").read()
    return any(lib in maps for lib in ("libGL", "libEGL", "libGLX", "dri/"))


def wait_idle(pid, still_s=0.3):
    """Waits until the process has used no CPU for `still_s`."""
    last = cpu_ns(pid)
    while True:
        time.sleep(still_s)
        now = cpu_ns(pid)
        if now == last:
            return
        last = now


def stop(proc, env):
    """Ends a program with Esc (it has the focus), or kills it."""
    subprocess.run(["xdotool", "key", "Escape"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        return None
