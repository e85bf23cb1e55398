#!/usr/bin/env python3
"""Window figures for xyscope, each beside the least SDL2 window program.

Runs under its own Xvfb. For xyscope and for min_sdl_window in turn:
start-up to first frame and Esc to exit (xbench startup, median of 10 runs),
resident memory after the first frame and whether a GL library is mapped,
CPU ticks in 10 s of idle, CPU time over a burst of 5,000 keys from
xdotool, and key-to-frame latency over 200 keys (xbench latency).

Usage: window_bench.py BUILD_DIR
"""

import os
import random
import select
import signal
import statistics
import subprocess
import sys
import time

BUILD = os.path.abspath(sys.argv[1])
XBENCH = os.path.join(BUILD, "bench", "xbench")
PROGRAMS = {
    # name: (command, a pixel and its colour in the first frame)
    "xyscope": ([os.path.join(BUILD, "xyscope")], (300, 250, "55FF55")),
    "min_sdl_window": ([os.path.join(BUILD, "bench", "min_sdl_window")], (0, 0, "005500")),
}
CLK_TCK = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[w], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        if not select.select([r], [], [], 20)[0]:
            raise SystemExit("Xvfb did not start")
        number += os.read(r, 16)
    os.close(r)
    return proc, ":" + number.decode().strip()


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def cpu_ns(pid):
    return int(open(f"/proc/{pid}/schedstat").read().split()[0])


def rss_kb(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def gl_loaded(pid):
    maps = open(f"/proc/{pid}/maps").read()
    return any(lib in maps for lib in ("libGL", "libEGL", "libGLX", "dri/"))


def find_window(env, pid):
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                             env=env, capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.05)
    raise SystemExit("no window appeared")


def wait_idle(pid):
    """Waits until the process has used no CPU for 300 ms."""
    last = cpu_ns(pid)
    while True:
        time.sleep(0.3)
        now = cpu_ns(pid)
        if now == last:
            return
        last = now


def measure(name, env):
    cmd, (px, py, colour) = PROGRAMS[name]
    result = {}
    runs = []
    for _ in range(10):
        out = subprocess.run([XBENCH, "startup", str(px), str(py), colour, *cmd], env=env, capture_output=True,
                             text=True, timeout=60)
        if out.returncode != 0:
            raise SystemExit(f"{name}: xbench startup failed: {out.stderr.strip()}")
        runs.append(tuple(map(float, out.stdout.split())))
    result["startup_ms"] = statistics.median(r[0] for r in runs)
    result["exit_ms"] = statistics.median(r[1] for r in runs)
    result["exit_ms_max"] = max(r[1] for r in runs)

    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(env, proc.pid)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=env, check=True)
        time.sleep(1.0)
        wait_idle(proc.pid)
        result["rss_kb"] = rss_kb(proc.pid)
        result["gl"] = gl_loaded(proc.pid)

        before = cpu_ticks(proc.pid)
        time.sleep(10)
        result["idle_ticks"] = cpu_ticks(proc.pid) - before

        rng = random.Random(866)
        burst = [rng.choice(["Home", "End", "Left", "Right", "Up", "Down"]) for _ in range(5000)]
        before = cpu_ns(proc.pid)
        subprocess.run(["xdotool", "key", "--delay", "0", *burst], env=env, check=True)
        wait_idle(proc.pid)
        result["burst_cpu_ms"] = (cpu_ns(proc.pid) - before) / 1e6

        out = subprocess.run([XBENCH, "latency", window, "200"], env=env, capture_output=True, text=True,
                             timeout=120)
        if out.returncode != 0:
            raise SystemExit(f"{name}: xbench latency failed: {out.stderr.strip()}")
        result["latency_median_ms"], result["latency_p99_ms"] = map(float, out.stdout.split())
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
    return result


def main():
    xvfb, display = start_xvfb()
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["DISPLAY"] = display
    try:
        ours = measure("xyscope", env)
        floor = measure("min_sdl_window", env)
    finally:
        os.killpg(xvfb.pid, signal.SIGKILL)
        xvfb.wait()

    def ratio(key):
        return ours[key] / floor[key] if floor[key] else float("inf")

    rows = [
        ("Key burst, CPU over 5,000 keys", f"{ours['burst_cpu_ms']:.0f} ms", f"{floor['burst_cpu_ms']:.0f} ms",
         f"{ratio('burst_cpu_ms'):.2f}x", "<= 1.5x", ratio("burst_cpu_ms") <= 1.5),
        ("Idle, CPU ticks in 10 s", f"{ours['idle_ticks']}", f"{floor['idle_ticks']}", "", "0 ticks",
         ours["idle_ticks"] == 0),
        ("Resident memory after first frame", f"{ours['rss_kb'] / 1024:.1f} MB", f"{floor['rss_kb'] / 1024:.1f} MB",
         f"{ratio('rss_kb'):.2f}x", "<= 16 MB and <= 1.5x",
         ours["rss_kb"] <= 16 * 1024 and ratio("rss_kb") <= 1.5),
        ("GL stack loaded", "yes" if ours["gl"] else "no", "yes" if floor["gl"] else "no", "", "no", not ours["gl"]),
        ("Start-up to first frame, median of 10", f"{ours['startup_ms']:.1f} ms", f"{floor['startup_ms']:.1f} ms",
         f"{ratio('startup_ms'):.2f}x", "<= 1.5x", ratio("startup_ms") <= 1.5),
        ("Esc to exit, median (max) of 10", f"{ours['exit_ms']:.1f} ({ours['exit_ms_max']:.1f}) ms",
         f"{floor['exit_ms']:.1f} ms", "", "<= 50 ms", ours["exit_ms_max"] <= 50),
        ("Key to frame latency, median", f"{ours['latency_median_ms']:.2f} ms",
         f"{floor['latency_median_ms']:.2f} ms", "", "", True),
        ("Key to frame latency, p99 of 200", f"{ours['latency_p99_ms']:.2f} ms", f"{floor['latency_p99_ms']:.2f} ms",
         "", "<= 5 ms", ours["latency_p99_ms"] <= 5),
    ]
    print("| figure | xyscope | least SDL2 window | ratio | budget | met |")
    print("|---|---|---|---|---|---|")
    for name, a, b, r, budget, ok in rows:
        print(f"| {name} | {a} | {b} | {r} | {budget} | {'yes' if ok else 'NO'} |")
    return 0 if all(row[-1] for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
