#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and
# end-to-end tests, the page's tests in Chromium, Firefox and WebKit and
# xyscope.exe's tests under wine, then the unit tests again under ASan and
# UBSan, built with g++ and with clang, a minute of fuzzing per libFuzzer
# target, then the Debian package (lintian; in CI also installed, run and
# removed).
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
mapfile -t packages < <(xyscope_packages build test wayland web package fuzz windows wine)
xyscope_install "${packages[@]}"
xyscope_web_tools
bash "$XYSCOPE_ROOT/scripts/web.sh" >/dev/null
# xyscope.exe and its unit tests, which the "windows" tests run under wine.
bash "$XYSCOPE_ROOT/scripts/windows.sh" --tests -DXYSCOPE_WERROR=ON >/dev/null
xyscope_build "$XYSCOPE_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DXYSCOPE_TESTS=ON -DXYSCOPE_BENCHMARKS=ON -DXYSCOPE_WERROR=ON
xyscope_ctest "$XYSCOPE_BUILD" -j "$(nproc)"
xyscope_build "$XYSCOPE_ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DXYSCOPE_SANITIZE=ON -DXYSCOPE_TESTS=ON -DXYSCOPE_BENCHMARKS=OFF -DXYSCOPE_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 xyscope_ctest "$XYSCOPE_ROOT/build-sanitize" -j "$(nproc)" -L unit
# The same under clang, whose warnings and sanitizers catch other things.
CXX=clang++ xyscope_build "$XYSCOPE_ROOT/build-sanitize-clang" -DCMAKE_BUILD_TYPE=Debug -DXYSCOPE_SANITIZE=ON \
  -DXYSCOPE_TESTS=ON -DXYSCOPE_BENCHMARKS=OFF -DXYSCOPE_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 xyscope_ctest "$XYSCOPE_ROOT/build-sanitize-clang" -j "$(nproc)" -L unit
# The command line, the text conversion and the key table under libFuzzer.
bash "$XYSCOPE_ROOT/scripts/fuzz.sh" 60
bash "$XYSCOPE_ROOT/scripts/package.sh" --check
