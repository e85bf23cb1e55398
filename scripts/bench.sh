#!/usr/bin/env bash
# Installs what is missing, builds a release, and runs every benchmark:
# DrawFrame and key throughput headless, then the window figures under Xvfb.
# Prints each figure beside its floor and budget; exits 1 if one is missed.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
xyscope_install "${XYSCOPE_PACKAGES[@]}" libgtest-dev libbenchmark-dev libx11-dev libxtst-dev libxdamage-dev python3 xvfb xdotool
dir="$XYSCOPE_ROOT/build-release"
xyscope_build "$dir" -DCMAKE_BUILD_TYPE=Release -DXYSCOPE_TESTS=OFF -DXYSCOPE_BENCHMARKS=ON
status=0
"$dir/bench/draw_frame_bench" --benchmark_out="$dir/frame.json" --benchmark_out_format=json >&2
echo
python3 "$XYSCOPE_ROOT/bench/frame_report.py" "$dir/frame.json" || status=1
echo
python3 "$XYSCOPE_ROOT/bench/window_bench.py" "$dir" || status=1
exit $status
