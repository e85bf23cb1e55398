#!/usr/bin/env bash
# Builds xyscope for the browser: installs Debian's emscripten and terser
# if they are missing, configures with emcmake cmake into build-web/, and writes
# build-web/xyscope.html, one self-contained page that runs from disk.
# Nothing is downloaded at build time.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
xyscope_install cmake make emscripten terser
# Debian's emcc and terser find Debian's node modules only through NODE_PATH.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
dir="$XYSCOPE_ROOT/build-web"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
emcmake cmake -S "$XYSCOPE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DXYSCOPE_BENCHMARKS=OFF "$@" >"$log" 2>&1 || {
  tail -20 "$log" >&2
  xyscope_fail "cmake configuration for the browser failed"
}
# The Asyncify list names functions that -O3 may inline away; binaryen
# says so for each, which is expected and not shown.
cmake --build "$dir" -j "$(nproc)" 2> >(grep -v "Asyncify onlylist contained a non-matching pattern" >&2) >/dev/null || {
  cmake --build "$dir" -j 1 2>&1 | grep -E "error|Error" | head -20 >&2
  xyscope_fail "the browser build failed"
}
page="$dir/xyscope.html"
[ -s "$page" ] || xyscope_fail "the build wrote no $page"
echo "$page ($(($(stat -c %s "$page") / 1024)) KB): open it in a browser"
