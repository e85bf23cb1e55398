#!/usr/bin/env bash
# Builds xyscope.exe for 64-bit Windows 7 and later: installs Debian's
# mingw-w64 if it is missing, configures with its toolchain file into
# build-win/, and writes build-win/xyscope.exe, stripped: one file that
# needs only the system's own DLLs. Nothing is downloaded at build time.
#   bash scripts/windows.sh           the program
#   bash scripts/windows.sh --tests   also the unit tests, to run under wine
# Options -D... go to CMake, for the project's addresses:
#   bash scripts/windows.sh -DXYSCOPE_HOMEPAGE=https://school.example/xyscope
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
tests=OFF
defines=()
for arg in "$@"; do
  case "$arg" in
    --tests) tests=ON ;;
    -D*) defines+=("$arg") ;;
    *) xyscope_fail "usage: scripts/windows.sh [--tests] [-DXYSCOPE_HOMEPAGE=... ...]" ;;
  esac
done
mapfile -t packages < <(xyscope_packages windows)
xyscope_install "${packages[@]}"
dir="$XYSCOPE_ROOT/build-win"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
cmake -S "$XYSCOPE_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$XYSCOPE_ROOT/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DXYSCOPE_BENCHMARKS=OFF -DXYSCOPE_TESTS="$tests" "${defines[@]}" >"$log" 2>&1 || {
  tail -20 "$log" >&2
  xyscope_fail "cmake configuration for Windows failed"
}
cmake --build "$dir" -j "$(nproc)" >/dev/null || {
  cmake --build "$dir" -j 1 2>&1 | grep -E "error|Error" | head -20 >&2
  xyscope_fail "the Windows build failed"
}
exe="$dir/xyscope.exe"
x86_64-w64-mingw32-strip "$exe" || xyscope_fail "cannot strip $exe"
echo "$exe ($(($(stat -c %s "$exe") / 1024)) KB): copy it to Windows and double-click it"
