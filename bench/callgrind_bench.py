#!/usr/bin/env python3
"""Instructions per presented frame, counted by callgrind, for xyscope and
for the least SDL2 window at the same window size, at scales 1, 2 and 3.

Each program runs under `valgrind --tool=callgrind` on an Xvfb sized for
the scale. After its first frame, xbench presses a random walk of the six
keys from a fixed seed, each key only once the window has shown the frame of
the one before, so every key presents; then Esc. Two runs with different key
counts are subtracted, so start-up and the first full present drop out, and
the difference is divided by the frames presented between them.

The budget is the whole process's count per presented key (the program,
SDL, the X client libraries, every thread): xyscope's against the floor's.
Beside it, for xyscope: DrawFrame, and SdlWindow::Present split into the
update (its calls into functions whose name holds "Update") and everything
else it does (the conversion, with finding what changed); for the floor:
its SDL_FillRect and its SDL_UpdateWindowSurface.

Usage: callgrind_bench.py BUILD_DIR [OUT_JSON]
"""

import json
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

SCALES = (1, 2, 3)
KEYS = (6, 36)  # the two runs; their difference is 30 presented frames
# The whole process per presented key, against the floor's, by scale.
BUDGET = {1: 1.0, 2: 0.5, 3: 0.5}
# Valgrind counts `rep stosb` and `rep movsb` as one instruction per byte,
# where the CPU stores 32 bytes or more a cycle; glibc takes them for memset
# above 2 KB and memcpy above 8 KB. So that a count follows the work done,
# glibc is told to keep to its vector loops at every size, in both programs.
GLIBC_TUNABLES = "glibc.cpu.x86_rep_movsb_threshold=0xffffffffffff:glibc.cpu.x86_rep_stosb_threshold=0xffffffffffff"


class Profile:
    """A callgrind output file: per function its own cost, and per pair of
    caller and callee the calls made and their inclusive cost."""

    def __init__(self, path):
        self.self_cost = defaultdict(int)
        self.calls = defaultdict(int)
        self.call_cost = defaultdict(int)
        names = {}

        def name(field):
            m = re.match(r"\((\d+)\)(?:\s(.*))?", field)
            if not m:
                return field
            if m.group(2) is not None:
                names[m.group(1)] = m.group(2)
            return names[m.group(1)]

        self.total = 0
        fn = cfn = None
        pending_calls = None
        for line in open(path, errors="replace"):
            line = line.rstrip("\n")
            if not line:
                continue
            if line.startswith("totals:") or line.startswith("summary:"):
                self.total = max(self.total, int(line.split()[1]))
                continue
            if line[0].isdigit() or line[0] in "+-*":
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if pending_calls is not None:
                    self.calls[(fn, cfn)] += pending_calls
                    self.call_cost[(fn, cfn)] += cost
                    pending_calls = None
                else:
                    self.self_cost[fn] += cost
            elif line.startswith("fn="):
                fn = name(line[3:])
            elif line.startswith("cfn="):
                cfn = name(line[4:])
            elif line.startswith("calls="):
                pending_calls = int(line[6:].split()[0])

    def functions(self, pattern):
        found = set(self.self_cost) | {f for f, _ in self.calls} | {c for _, c in self.calls}
        return [f for f in found if f and re.search(pattern, f)]

    def inclusive(self, fn):
        return self.self_cost[fn] + sum(c for (f, callee), c in self.call_cost.items() if f == fn and callee != fn)

    def times_called(self, fn):
        return sum(n for (f, callee), n in self.calls.items() if callee == fn and f != fn)

    def from_to(self, caller_pattern, callee_pattern):
        """Calls and inclusive cost of calls from matching callers to matching callees."""
        n = cost = 0
        for (f, callee), c in self.call_cost.items():
            if f and callee and re.search(caller_pattern, f) and re.search(callee_pattern, callee):
                n += self.calls[(f, callee)]
                cost += c
        return n, cost


def figures(name, profile):
    """The counts of one run, summed over the whole run."""
    if name == "xyscope":
        present = profile.functions(r"SdlWindow::Present\(")
        if len(present) != 1:
            raise SystemExit(f"callgrind: expected one SdlWindow::Present, found {present}")
        draw = profile.functions(r"xyscope::DrawFrame\(")
        converts = profile.functions(r"SdlWindow::\w*Convert\w*\(")
        n_update, update = profile.from_to(r"SdlWindow::Present\(", r"Update")
        return {
            "total": profile.total,
            "presents": profile.times_called(present[0]),
            "updates": n_update,
            "draw": sum(profile.inclusive(f) for f in draw),
            "present": profile.inclusive(present[0]),
            "update": update,
            "convert_fn": sum(profile.inclusive(f) for f in converts),
        }
    n_fill, fill = profile.from_to(r"^main$", r"FillRect")
    n_update, update = profile.from_to(r"^main$", r"UpdateWindowSurface")
    return {"total": profile.total, "presents": n_update, "updates": n_update, "fill": fill, "update": update}


def run(build, xvfb, name, keys, tmp, mode="paced"):
    out = os.path.join(tmp, f"{name}-{xvfb.scale}-{keys}-{mode}.callgrind")
    cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *build.command(name, xvfb.scale)]
    err_path = out + ".err"
    with open(err_path, "w") as err:
        proc = subprocess.Popen(cmd, env=dict(xvfb.env, GLIBC_TUNABLES=GLIBC_TUNABLES), stdout=subprocess.DEVNULL,
                                stderr=err)
    try:
        window = xsession.own_window(build, xvfb.env, proc.pid)
        size = xsession.window_size(xvfb.env, window)
        if size != (xsession.W * xvfb.scale, xsession.H * xvfb.scale):
            raise SystemExit(f"{name}: window is {size[0]}x{size[1]}, not scale {xvfb.scale}")
        xsession.wait_idle(proc.pid, 0.5)
        xsession.xbench(build, xvfb.env, mode, window, keys, 200)
        xsession.wait_idle(proc.pid, 0.5)
    finally:
        code = xsession.stop(proc, xvfb.env)
    xsession.check_exit(name, code, open(err_path).read())
    return figures(name, Profile(out))


def per_frame(build, xvfb, name, tmp, mode="paced"):
    a, b = (run(build, xvfb, name, k, tmp, mode) for k in KEYS)
    frames = b["presents"] - a["presents"]
    if frames <= 0:
        raise SystemExit(f"{name}: no frames presented between the runs")
    result = {k: (b[k] - a[k]) / frames for k in a if k not in ("presents", "updates")}
    result["frames"] = frames
    result["keys"] = KEYS[1] - KEYS[0]
    return result


def main():
    build = xsession.Build(sys.argv[1])
    results = {}
    with tempfile.TemporaryDirectory(prefix="xyscope-callgrind-") as tmp:
        for k in SCALES:
            with xsession.Xvfb(k) as xvfb:
                results[k] = {name: per_frame(build, xvfb, name, tmp) for name in ("xyscope", "min_sdl_window")}
    if len(sys.argv) > 2:
        json.dump(results, open(sys.argv[2], "w"), indent=1)

    m = 1e6
    k_ = 1e3
    print("Instructions per presented key (callgrind), the whole process: xyscope beside the least SDL2 window "
          "at the same size")
    print()
    print("| scale | window | xyscope | floor | ratio | budget | met |")
    print("|---|---|---|---|---|---|---|")
    ok = True
    for k in SCALES:
        ours, floor = results[k]["xyscope"], results[k]["min_sdl_window"]
        ratio = ours["total"] / floor["total"]
        met = ratio <= BUDGET[k] and ours["frames"] == ours["keys"]
        ok = ok and met
        print(f"| {k} | {640 * k}x{480 * k} | {ours['total'] / k_:.1f} K | {floor['total'] / k_:.1f} K | "
              f"{ratio:.2f}x | <= {BUDGET[k]:.1f}x | {'yes' if met else 'NO'} |")
    print()
    print("Parts of a key (reported)")
    print()
    print("| scale | DrawFrame | conversion | update | rest of xyscope's process | floor: fill | floor: update "
          "| floor: rest | present against floor's fill + update |")
    print("|---|---|---|---|---|---|---|---|---|")
    for k in SCALES:
        ours, floor = results[k]["xyscope"], results[k]["min_sdl_window"]
        convert = ours["present"] - ours["update"]
        rest = ours["total"] - ours["draw"] - ours["present"]
        floor_total = floor["fill"] + floor["update"]
        print(f"| {k} | {ours['draw'] / k_:.1f} K | {convert / k_:.1f} K | {ours['update'] / k_:.1f} K | "
              f"{rest / k_:.1f} K | {floor['fill'] / k_:.1f} K | {floor['update'] / k_:.1f} K | "
              f"{(floor['total'] - floor_total) / k_:.1f} K | {ours['present'] / floor_total:.2f}x |")
    print()
    for k in SCALES:
        ours = results[k]["xyscope"]
        note = f"scale {k}: {ours['frames']} frames presented for {ours['keys']} keys"
        if ours["convert_fn"]:
            note += f"; the Convert function alone {ours['convert_fn'] / m:.3f} M a frame"
        print(note)
    print("GLIBC_TUNABLES made glibc's memset and memcpy use vector loops, not rep stosb / rep movsb, "
          "which callgrind counts per byte.")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
