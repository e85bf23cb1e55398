#!/usr/bin/env python3
"""xyscope.exe's figures under wine on Xvfb, each beside the floor
(bench/windows/floor.cpp: the least Win32 window that fills and shows a
640x480 8-bit DIB per key), in the same run, at window scale 1 (a 1024x768
screen), the programs taking turns:
  - start-up: from starting wine to the window on the screen (median of 5,
    with the wine server already running, as it is after the first start);
  - resident memory once the first frame is shown;
  - CPU ticks of the program in 10 s of waiting (a tick is 10 ms);
  - CPU per key: 300 keys, one every 20 ms, so that every key is drawn and
    shown; the program's CPU time, and the X server's, divided by the keys
    (median of 3 rounds).
A wine prefix is made for the run in a temporary folder and removed after.

Usage: wine_bench.py WINBUILD [OUT_JSON]
"""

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

TICK = 1 / os.sysconf("SC_CLK_TCK")
KEYS = 300
# Budgets: no more than this many times the floor's figure.
BUDGETS = {"per_key_cpu_ms": 3.0, "memory_mb": 2.0, "startup_s": 2.0}


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, all threads


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Bench:
    def __init__(self, winbuild, tmp):
        self.tmp = tmp
        self.x = XServer("1024x768x24")
        self.env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY" and not k.startswith("XDG_")}
        self.env.update(DISPLAY=self.x.display, HOME=tmp, WINEPREFIX=os.path.join(tmp, "prefix"),
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        subprocess.run(["wineboot", "-i"], env=self.env, check=True, timeout=600, capture_output=True)
        # Kept running, so that every start finds it, as a second start does.
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env)
        self.exes = {}
        for name, path in (("xyscope", "xyscope.exe"), ("floor", "bench/windows/win32_floor.exe")):
            stripped = os.path.join(tmp, os.path.basename(path))
            subprocess.run(["x86_64-w64-mingw32-strip", "-o", stripped, os.path.join(winbuild, path)], check=True)
            self.exes[name] = stripped
        self.titles = {"xyscope": "Осциллограф X-Y", "floor": "floor"}

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        self.server.wait(timeout=60)
        self.x.close()

    def xdo(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=300).stdout

    def start(self, name):
        began = time.monotonic()
        proc = subprocess.Popen(["wine", self.exes[name]], env=self.env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        while True:
            found = self.xdo("search", "--onlyvisible", "--name", "^" + self.titles[name] + "$").split()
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

    def measure(self, name):
        startups = []
        for _ in range(5):
            proc, startup = self.start(name)
            startups.append(startup)
            self.stop(proc)
        proc, _ = self.start(name)
        memory = rss_mb(proc.pid)
        before = ticks(proc.pid)
        time.sleep(10)
        idle = ticks(proc.pid) - before
        rounds = []
        for _ in range(3):
            prog0, x0 = ticks(proc.pid), ticks(self.x.proc.pid)
            self.xdo("key", "--delay", "20", *(["Home", "End"] * (KEYS // 2)))
            time.sleep(1)  # the last keys are handled
            rounds.append(((ticks(proc.pid) - prog0) * TICK * 1000 / KEYS,
                           (ticks(self.x.proc.pid) - x0) * TICK * 1000 / KEYS))
        self.stop(proc)
        rounds.sort(key=lambda r: r[0] + r[1])
        return {"startup_s": statistics.median(startups), "memory_mb": memory, "idle_ticks_10s": idle,
                "per_key_cpu_ms": rounds[1][0], "per_key_x_server_ms": rounds[1][1]}


def main():
    winbuild = os.path.abspath(sys.argv[1])
    out = sys.argv[2] if len(sys.argv) > 2 else None
    tmp = tempfile.mkdtemp(prefix="xyscope-wine-bench-")
    try:
        bench = Bench(winbuild, tmp)
        try:
            figures = {name: bench.measure(name) for name in ("xyscope", "floor")}
        finally:
            bench.close()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    size = os.path.getsize(os.path.join(winbuild, "xyscope.exe"))
    status = 0
    print(f"{'figure':<28}{'xyscope.exe':>14}{'floor':>10}{'ratio':>8}  budget")
    for key in ("startup_s", "memory_mb", "per_key_cpu_ms", "per_key_x_server_ms", "idle_ticks_10s"):
        ours, floor = figures["xyscope"][key], figures["floor"][key]
        ratio = ours / floor if floor else float("inf") if ours else 1.0
        if key == "idle_ticks_10s":
            budget, met = "0 ticks", ours == 0
        elif key in BUDGETS:
            budget, met = f"<= {BUDGETS[key]}x", ratio <= BUDGETS[key]
        else:
            budget, met = "reported", True
        status |= not met
        print(f"{key:<28}{ours:>14.3f}{floor:>10.3f}{ratio:>7.2f}x  {budget} {'met' if met else 'MISSED'}")
    met = size <= 1024 * 1024
    status |= not met
    print(f"{'exe size (stripped)':<28}{size / 1024:>11.0f} KB{'':>18}  <= 1024 KB {'met' if met else 'MISSED'}")
    if out:
        with open(out, "w") as f:
            json.dump({"figures": figures, "exe_bytes": size}, f, indent=2)
    return status


if __name__ == "__main__":
    sys.exit(main())
