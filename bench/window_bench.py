#!/usr/bin/env python3
"""Window figures for xyscope, each beside the least SDL2 window program at
the same window size, in the same run, at scales 1, 2 and 3.

Each scale gets its own Xvfb, sized so that xyscope starts at that scale;
the floor is opened at the same size. Both programs run with a preload
library (libpresent_count.so) that counts their calls to SDL's window
surface update, so frames are counted without a counter in the program.
For each program in turn, at every scale:
  - resident memory after the first frame, and whether a GL library is mapped;
  - a burst of 2,003 keys sent as fast as XTEST takes them: the program's
    CPU time divided by the frames it presented;
  - 1,200 keys at a fixed rate, one every 2 ms: the CPU time of the program
    and of the X server together, the frames presented, and the program's
    CPU per frame (of 3 rounds, the programs taking turns, the one whose
    total is the median);
  - key-to-frame latency over 200 keys (xbench latency), taken in the same
    3 rounds, a third in each.
At scale 2 also: start-up to first frame and Esc to exit (xbench startup,
median of 10), and CPU ticks in 10 s of idle.

Usage: window_bench.py BUILD_DIR [OUT_JSON]
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

SCALES = (1, 2, 3)
PROGRAMS = ("xyscope", "min_sdl_window")
# Not a whole number of rounds of the six keys, which would end on the frame
# it started from, leaving nothing to present.
BURST_KEYS = 2003
RATE_KEYS = 1200
RATE_INTERVAL_US = 2000
ROUNDS = 3
LATENCY_KEYS = 200


class Running:
    """One program started on the Xvfb with its frames counted."""

    def __init__(self, build, xvfb, name, tmp):
        self.count_path = os.path.join(tmp, f"{name}-{xvfb.scale}.count")
        if os.path.exists(self.count_path):
            os.unlink(self.count_path)
        env = dict(xvfb.env, LD_PRELOAD=build.present_count, XYSCOPE_PRESENT_COUNT=self.count_path)
        self.env = xvfb.env
        self.name = name
        self.err_path = os.path.join(tmp, f"{name}-{xvfb.scale}.err")
        with open(self.err_path, "w") as err:
            self.proc = subprocess.Popen(build.command(name, xvfb.scale), env=env, stdout=subprocess.DEVNULL,
                                         stderr=err)
        try:
            self.window = xsession.own_window(build, xvfb.env, self.proc.pid)
            size = xsession.window_size(xvfb.env, self.window)
            if size != (xsession.W * xvfb.scale, xsession.H * xvfb.scale):
                raise SystemExit(f"{name}: window is {size[0]}x{size[1]}, not scale {xvfb.scale}")
            subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=xvfb.env, check=True, timeout=10)
            xsession.wait_idle(self.proc.pid)
        except BaseException:
            self.proc.kill()
            self.proc.wait()
            raise

    def presents(self):
        with open(self.count_path, "rb") as f:
            return int.from_bytes(f.read(8), sys.byteorder)

    def cpu_ns(self):
        return xsession.cpu_ns(self.proc.pid)

    def stop(self):
        xsession.check_exit(self.name, xsession.stop(self.proc, self.env), open(self.err_path).read())


def burst(build, xvfb, prog):
    before_cpu, before_frames = prog.cpu_ns(), prog.presents()
    xsession.xbench(build, xvfb.env, "rate", prog.window, BURST_KEYS, 0)
    xsession.wait_idle(prog.proc.pid)
    frames = prog.presents() - before_frames
    return {"burst_frames": frames, "burst_cpu_ms_per_frame": (prog.cpu_ns() - before_cpu) / 1e6 / max(frames, 1)}


def fixed_rate(build, xvfb, prog):
    server = xvfb.proc.pid
    before = prog.cpu_ns(), xsession.cpu_ns(server), prog.presents()
    xsession.xbench(build, xvfb.env, "rate", prog.window, RATE_KEYS, RATE_INTERVAL_US)
    xsession.wait_idle(prog.proc.pid)
    program_ms = (prog.cpu_ns() - before[0]) / 1e6
    server_ms = (xsession.cpu_ns(server) - before[1]) / 1e6
    return {"rate_program_ms": program_ms, "rate_server_ms": server_ms, "rate_total_ms": program_ms + server_ms,
            "rate_frames": prog.presents() - before[2]}


def percentile(samples, q):
    """The sample below which a fraction q of them lie (the 99th of 200 is the second largest)."""
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def measure_scale(build, k, tmp):
    results = {name: {} for name in PROGRAMS}
    rounds = {name: [] for name in PROGRAMS}
    latency = {name: [] for name in PROGRAMS}
    with xsession.Xvfb(k) as xvfb:
        for r in range(ROUNDS):
            for name in PROGRAMS:
                prog = Running(build, xvfb, name, tmp)
                try:
                    if r == 0:
                        results[name]["rss_kb"] = xsession.rss_kb(prog.proc.pid)
                        results[name]["gl"] = xsession.gl_loaded(prog.proc.pid)
                        results[name].update(burst(build, xvfb, prog))
                        if k == 2:
                            before = xsession.cpu_ticks(prog.proc.pid)
                            time.sleep(10)
                            results[name]["idle_ticks"] = xsession.cpu_ticks(prog.proc.pid) - before
                    rounds[name].append(fixed_rate(build, xvfb, prog))
                    # The latency samples too are taken in turns, so a busy
                    # spell of the machine falls on both programs alike.
                    share = LATENCY_KEYS // ROUNDS + (1 if r < LATENCY_KEYS % ROUNDS else 0)
                    latency[name] += map(float, xsession.xbench(build, xvfb.env, "latency", prog.window, share))
                finally:
                    prog.stop()
        for name in PROGRAMS:
            # The round of median total CPU, whole, so its parts add up.
            ordered = sorted(rounds[name], key=lambda r: r["rate_total_ms"])
            results[name].update(ordered[len(ordered) // 2])
            results[name]["rate_rounds"] = rounds[name]
            results[name]["latency_median_ms"] = percentile(latency[name], 0.5)
            results[name]["latency_p99_ms"] = percentile(latency[name], 0.99)
        if k == 2:
            startup(build, xvfb, results)
    return results


def startup(build, xvfb, results):
    k = xvfb.scale
    pixel = {"xyscope": (300 * k, 250 * k, "55FF55"), "min_sdl_window": (0, 0, "005500")}
    for name in PROGRAMS:
        runs = []
        for _ in range(10):
            x, y, colour = pixel[name]
            out = subprocess.run([build.xbench, "startup", str(x), str(y), colour, *build.command(name, k)],
                                 env=xvfb.env, capture_output=True, text=True, timeout=60)
            # 3: the times stand, but the program ended non-zero after Esc.
            if out.returncode not in (0, 3):
                raise SystemExit(f"xbench startup failed: {out.stderr.strip()}")
            runs.append((*map(float, out.stdout.split()), out.returncode == 3))
        results[name]["exit_nonzero"] = sum(r[2] for r in runs)
        results[name]["startup_ms"] = statistics.median(r[0] for r in runs)
        results[name]["exit_ms"] = statistics.median(r[1] for r in runs)
        results[name]["exit_ms_max"] = max(r[1] for r in runs)


def table(results):
    rows = []

    def row(figure, ours, floor, ratio, budget, met):
        rows.append((figure, ours, floor, ratio, budget, met))

    for k in SCALES:
        a, b = results[k]["xyscope"], results[k]["min_sdl_window"]
        size = f"scale {k} ({640 * k}x{480 * k})"
        r = a["burst_cpu_ms_per_frame"] / b["burst_cpu_ms_per_frame"]
        row(f"Burst of {BURST_KEYS:,} keys, program CPU per presented frame, {size}",
            f"{a['burst_cpu_ms_per_frame']:.3f} ms ({a['burst_frames']} frames)",
            f"{b['burst_cpu_ms_per_frame']:.3f} ms ({b['burst_frames']} frames)", f"{r:.2f}x", "reported", None)
    for k in SCALES:
        a, b = results[k]["xyscope"], results[k]["min_sdl_window"]
        ours, floor = (p["rate_program_ms"] / max(p["rate_frames"], 1) for p in (a, b))
        row(f"{RATE_KEYS:,} keys, one each {RATE_INTERVAL_US / 1000:g} ms: program CPU per presented frame, scale {k}",
            f"{ours:.3f} ms", f"{floor:.3f} ms", f"{ours / floor:.2f}x", "reported", None)
    for k in SCALES:
        a, b = results[k]["xyscope"], results[k]["min_sdl_window"]
        r = a["rate_total_ms"] / b["rate_total_ms"]
        # Keys that queue up while the program is off the CPU are shown as
        # one frame, by design; per presented frame the figure must hold too.
        r_frame = (a["rate_total_ms"] / max(a["rate_frames"], 1)) / (b["rate_total_ms"] / max(b["rate_frames"], 1))
        budget = k >= 2
        row(f"{RATE_KEYS:,} keys, one each {RATE_INTERVAL_US / 1000:g} ms: program + X server CPU "
            f"(frames presented; ratio per presented frame), scale {k}",
            f"{a['rate_program_ms']:.0f} + {a['rate_server_ms']:.0f} = {a['rate_total_ms']:.0f} ms "
            f"({a['rate_frames']:.0f} frames)",
            f"{b['rate_program_ms']:.0f} + {b['rate_server_ms']:.0f} = {b['rate_total_ms']:.0f} ms "
            f"({b['rate_frames']:.0f} frames)",
            f"{r:.2f}x ({r_frame:.2f}x)", "<= 1.0x, also per frame" if budget else "reported",
            (r <= 1.0 and r_frame <= 1.0) if budget else None)
    for k in SCALES:
        a, b = results[k]["xyscope"], results[k]["min_sdl_window"]
        for q, label in (("median", "median"), ("p99", "p99")):
            key = f"latency_{q}_ms"
            row(f"Key to frame latency, {label} of 200, scale {k}", f"{a[key]:.2f} ms", f"{b[key]:.2f} ms",
                f"{a[key] / b[key]:.2f}x", "<= floor", a[key] <= b[key])
    for k in SCALES:
        a, b = results[k]["xyscope"], results[k]["min_sdl_window"]
        r = a["rss_kb"] / b["rss_kb"]
        row(f"Resident memory after first frame, scale {k}", f"{a['rss_kb'] / 1024:.1f} MB",
            f"{b['rss_kb'] / 1024:.1f} MB", f"{r:.2f}x", "<= 1.1x", r <= 1.1)
    gl = any(results[k]["xyscope"]["gl"] for k in SCALES)
    floor_gl = any(results[k]["min_sdl_window"]["gl"] for k in SCALES)
    row("GL stack loaded (any scale)", "yes" if gl else "no", "yes" if floor_gl else "no", "", "no", not gl)
    a, b = results[2]["xyscope"], results[2]["min_sdl_window"]
    row("Idle, CPU ticks in 10 s, scale 2", f"{a['idle_ticks']}", f"{b['idle_ticks']}", "", "0 ticks",
        a["idle_ticks"] == 0)
    r = a["startup_ms"] / b["startup_ms"]
    row("Start-up to first frame, median of 10, scale 2", f"{a['startup_ms']:.1f} ms", f"{b['startup_ms']:.1f} ms",
        f"{r:.2f}x", "<= 1.5x", r <= 1.5)
    row("Esc to exit, median (max) of 10, scale 2; runs that ended non-zero",
        f"{a['exit_ms']:.1f} ({a['exit_ms_max']:.1f}) ms; {a['exit_nonzero']}",
        f"{b['exit_ms']:.1f} ({b['exit_ms_max']:.1f}) ms; {b['exit_nonzero']}", "", "<= 50 ms; 0",
        a["exit_ms_max"] <= 50 and a["exit_nonzero"] == 0)
    return rows


def main():
    build = xsession.Build(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="xyscope-window-bench-") as tmp:
        results = {k: measure_scale(build, k, tmp) for k in SCALES}
    if len(sys.argv) > 2:
        json.dump(results, open(sys.argv[2], "w"), indent=1)
    rows = table(results)
    print("Window figures under Xvfb, xyscope beside the least SDL2 window at the same size")
    print()
    print("| figure | xyscope | least SDL2 window | ratio | budget | met |")
    print("|---|---|---|---|---|---|")
    for figure, ours, floor, ratio, budget, met in rows:
        print(f"| {figure} | {ours} | {floor} | {ratio} | {budget} | {'—' if met is None else 'yes' if met else 'NO'} |")
    return 0 if all(met is not False for *_, met in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
