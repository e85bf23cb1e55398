#!/usr/bin/env python3
"""Prints the headless figures from Google Benchmark's JSON, as ratios."""
import json
import sys

runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("run_type", "iteration") == "iteration"}
floor = runs["BM_Floor"]["cpu_time"]
draw = runs["BM_DrawFrame"]["cpu_time"]
keys = runs["BM_KeyThroughput"]
per_key_ns = keys["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[keys["time_unit"]] / 100_000
ratio = draw / floor
print("| figure | xyscope | floor | ratio | budget | met |")
print("|---|---|---|---|---|---|")
print(f"| DrawFrame, headless | {draw / 1000:.1f} us | {floor / 1000:.1f} us | {ratio:.2f}x | <= 2x | "
      f"{'yes' if ratio <= 2 else 'NO'} |")
print(f"| 100,000 keys through HandleKey and DrawFrame | {keys['items_per_second']:,.0f} keys/s "
      f"({per_key_ns / 1000:.1f} us a key) | DrawFrame {draw / 1000:.1f} us | {per_key_ns / draw:.2f}x | "
      f"reported | yes |")
sys.exit(0 if ratio <= 2 else 1)
