#!/usr/bin/env python3
"""xyscope.exe's figures under wine on Xvfb, each beside the floor
(bench/windows/floor.cpp: the least Win32 window that fills and shows a
640x480 8-bit DIB per key), in the same run, at window scale 1 (a 1024x768
screen). The two programs take turns round by round, in the order ABBA, so
that whatever else the machine does falls on both alike. Each round starts
the program afresh and measures:
  - start-up: from starting wine to the window on the screen (the wine
    server already running, as it is after the first start);
  - resident memory once the first frame is shown;
  - CPU per key: 300 keys, one every 20 ms, so that every key is drawn and
    shown; the program's CPU time in nanoseconds (the sum of its threads'
    /proc/PID/task/*/schedstat), and beside it the wine server's and the X
    server's, divided by the keys.
Then, once for each program, its CPU time in 10 s of waiting. The figures
are the medians of the rounds; a first start of each, which in a new
prefix takes wine much longer, comes before them and is not counted.

The 64-bit programs run in a 64-bit prefix; given a 32-bit build, its
programs run again, in a 32-bit prefix, with the same budgets. The prefixes
are made for the run in a temporary folder and removed after.

Usage: wine_bench.py WINBUILD [OUT_JSON] [--win32 WINBUILD32]
"""

import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))
from xyscope_e2e import XServer  # noqa: E402

KEYS = 300
ROUNDS = 6
# Budgets: no more than this many times the floor's figure.
BUDGETS = {"per_key_cpu_us": 1.0, "startup_s": 1.2, "memory_mb": 1.1}
TITLES = {"xyscope": "Осциллограф X-Y", "floor": "floor"}


def cpu_ns(pid):
    """The CPU time of all the process's threads, in nanoseconds."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):  # a thread that ended meanwhile
            pass
    return total


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Bench:
    def __init__(self, winbuild, tmp, arch, strip):
        self.x = XServer("1024x768x24")
        self.env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY" and not k.startswith("XDG_")}
        self.env.update(DISPLAY=self.x.display, HOME=tmp, WINEPREFIX=os.path.join(tmp, "prefix"), WINEARCH=arch,
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, timeout=600, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, check=True, timeout=600)
        # Kept running, so that every start finds it, as a second start does.
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env)
        self.exes = {}
        for name, path in (("xyscope", "xyscope.exe"), ("floor", "bench/windows/win32_floor.exe")):
            stripped = os.path.join(tmp, name + ".exe")
            subprocess.run([strip, "-o", stripped, os.path.join(winbuild, path)], check=True)
            self.exes[name] = stripped
        # With 32-bit wine present, Debian's `wine` starts a 64-bit program
        # through start.exe, a process of its own; the 64-bit loader runs it
        # as the process measured.
        self.wine = "/usr/lib/wine/wine64" if arch == "win64" and os.access("/usr/lib/wine/wine64", os.X_OK) else "wine"

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        self.server.wait(timeout=60)
        self.x.close()

    def xdo(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=300).stdout

    def start(self, name):
        began = time.monotonic()
        proc = subprocess.Popen([self.wine, self.exes[name]], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        while True:
            found = self.xdo("search", "--onlyvisible", "--name", "^" + TITLES[name] + "$").split()
            if found:
                break
            if proc.poll() is not None or time.monotonic() - began > 60:
                raise RuntimeError(f"{name} did not open its window")
            time.sleep(0.005)
        startup = time.monotonic() - began
        self.xdo("windowfocus", "--sync", found[0])
        time.sleep(1)  # the first frame is shown and the start-up work is done
        return proc, startup

    def stop(self, proc):
        self.xdo("key", "Escape")
        proc.wait(timeout=30)

    def round(self, name):
        proc, startup = self.start(name)
        memory = rss_mb(proc.pid)
        pids = (proc.pid, self.server.pid, self.x.proc.pid)
        before = [cpu_ns(pid) for pid in pids]
        self.xdo("key", "--delay", "20", *(["Home", "End"] * (KEYS // 2)))
        time.sleep(1)  # the last keys are handled
        spent = [(cpu_ns(pid) - b) / 1000 / KEYS for pid, b in zip(pids, before)]
        self.stop(proc)
        return {"startup_s": startup, "memory_mb": memory, "per_key_cpu_us": spent[0],
                "per_key_wineserver_us": spent[1], "per_key_x_server_us": spent[2]}

    def idle(self, name):
        proc, _ = self.start(name)
        before = cpu_ns(proc.pid)
        time.sleep(10)
        idle = (cpu_ns(proc.pid) - before) / 1000
        self.stop(proc)
        return idle


def measure(winbuild, arch, strip):
    tmp = tempfile.mkdtemp(prefix="xyscope-wine-bench-")
    try:
        bench = Bench(winbuild, tmp, arch, strip)
        try:
            # The first start in a new prefix takes wine ten times longer;
            # it is no user's start, so it is not counted.
            for name in ("xyscope", "floor"):
                bench.stop(bench.start(name)[0])
            rounds = {"xyscope": [], "floor": []}
            for i in range(ROUNDS):
                for name in (("xyscope", "floor") if i % 4 in (0, 3) else ("floor", "xyscope")):
                    rounds[name].append(bench.round(name))
            figures = {name: {key: statistics.median(r[key] for r in runs) for key in runs[0]}
                       for name, runs in rounds.items()}
            for name in ("xyscope", "floor"):
                figures[name]["idle_us_10s"] = bench.idle(name)
                figures[name]["rounds"] = rounds[name]
        finally:
            bench.close()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    return figures


def report(title, figures, exe):
    status = 0
    print(title)
    print(f"{'figure':<28}{'xyscope.exe':>14}{'floor':>10}{'ratio':>8}  budget")
    for key in ("startup_s", "memory_mb", "per_key_cpu_us", "per_key_wineserver_us", "per_key_x_server_us",
                "idle_us_10s"):
        ours, floor = figures["xyscope"][key], figures["floor"][key]
        ratio = ours / floor if floor else float("inf") if ours else 1.0
        if key == "idle_us_10s":
            # The scheduler's clock counts what a 10 ms tick never showed;
            # waiting costs nothing when it is no more than the floor's.
            budget, met = "<= the floor's", ours <= max(floor, 1000)
        elif key in BUDGETS:
            budget, met = f"<= {BUDGETS[key]}x", ratio <= BUDGETS[key]
        else:
            budget, met = "reported", True
        status |= not met
        print(f"{key:<28}{ours:>14.3f}{floor:>10.3f}{ratio:>7.2f}x  {budget} {'met' if met else 'MISSED'}")
    size = os.path.getsize(exe)
    met = size <= 1024 * 1024
    status |= not met
    print(f"{'exe size (stripped)':<28}{size / 1024:>11.0f} KB{'':>18}  <= 1024 KB {'met' if met else 'MISSED'}")
    return status, size


def main():
    args = sys.argv[1:]
    win32 = None
    if "--win32" in args:
        at = args.index("--win32")
        win32 = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    winbuild = os.path.abspath(args[0])
    out = args[1] if len(args) > 1 else None
    runs = [("64-bit, in a 64-bit prefix", winbuild, "win64", "x86_64-w64-mingw32-strip")]
    if win32:
        runs.append(("32-bit, in a 32-bit prefix", win32, "win32", "i686-w64-mingw32-strip"))
    status, results = 0, {}
    for title, build, arch, strip in runs:
        figures = measure(build, arch, strip)
        failed, size = report(title, figures, os.path.join(build, "xyscope.exe"))
        status |= failed
        results[arch] = {"figures": figures, "exe_bytes": size}
        print()
    if out:
        with open(out, "w") as f:
            json.dump(results, f, indent=2)
    return status


if __name__ == "__main__":
    sys.exit(main())
