#!/usr/bin/env bash
# Installs what is missing, builds a release, and runs every benchmark:
# DrawFrame and key throughput headless, instructions per presented frame
# under callgrind, then the window figures under Xvfb, each at window scales
# 1, 2 and 3 beside the least SDL2 window at the same size; then the page in
# Chromium, Firefox and WebKit, each beside a minimal canvas page; then
# xyscope.exe under wine beside the least Win32 window.
# Prints each figure beside its floor and budget; exits 1 if one is missed.
#   bash scripts/bench.sh [headless] [callgrind] [window] [web] [windows]   (default: all five)
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(headless callgrind window web windows)
for part in "${parts[@]}"; do
  case "$part" in
    headless | callgrind | window | web | windows) ;;
    *) xyscope_fail "unknown benchmark '$part' (choose from headless, callgrind, window, web, windows)" ;;
  esac
done
mapfile -t packages < <(xyscope_packages build test bench)
xyscope_install "${packages[@]}"
dir="$XYSCOPE_ROOT/build-release"
xyscope_build "$dir" -DCMAKE_BUILD_TYPE=Release -DXYSCOPE_TESTS=OFF -DXYSCOPE_BENCHMARKS=ON
[ -x "$dir/bench/xbench" ] || xyscope_fail "bench/xbench was not built (libxtst-dev and libxdamage-dev are needed)"
status=0
for part in "${parts[@]}"; do
  case "$part" in
    headless)
      "$dir/bench/draw_frame_bench" --benchmark_out="$dir/frame.json" --benchmark_out_format=json >&2
      echo
      python3 "$XYSCOPE_ROOT/bench/frame_report.py" "$dir/frame.json" || status=1
      ;;
    callgrind) python3 "$XYSCOPE_ROOT/bench/callgrind_bench.py" "$dir" "$dir/callgrind.json" || status=1 ;;
    window) python3 "$XYSCOPE_ROOT/bench/window_bench.py" "$dir" "$dir/window.json" || status=1 ;;
    web)
      xyscope_web_tools
      bash "$XYSCOPE_ROOT/scripts/web.sh" -DXYSCOPE_BENCHMARKS=ON >/dev/null
      node "$XYSCOPE_ROOT/bench/web/page_bench.mjs" "$XYSCOPE_ROOT/build-web/xyscope.html" \
        "$XYSCOPE_ROOT/build-web/bench/web/min_canvas.html" "$XYSCOPE_ROOT/build-web/page.json" || status=1
      node "$XYSCOPE_ROOT/bench/web/sound_cpu.mjs" "$XYSCOPE_ROOT/build-web/xyscope.html" || status=1
      ;;
    windows)
      mapfile -t packages < <(xyscope_packages wine)
      xyscope_install "${packages[@]}"
      bash "$XYSCOPE_ROOT/scripts/windows.sh" -DXYSCOPE_BENCHMARKS=ON >/dev/null
      python3 "$XYSCOPE_ROOT/bench/windows/wine_bench.py" "$XYSCOPE_ROOT/build-win" "$XYSCOPE_ROOT/build-win/wine.json" \
        --win32 "$XYSCOPE_ROOT/build-win32" || status=1
      ;;
  esac
  echo
done
exit $status
