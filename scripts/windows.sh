#!/usr/bin/env bash
# Builds xyscope for Windows 7 and later with Debian's mingw-w64, installing
# what is missing. Nothing is downloaded at build time. Into build-win/:
#   xyscope.exe                  64-bit, stripped: one file that needs only
#                                the system's own DLLs
#   xyscope32.exe                the same for 32-bit Windows (built in
#                                build-win32/)
#   xyscope-VERSION-x64.msi      installers for the whole machine, silent
#   xyscope-VERSION-x86.msi      with msiexec /i FILE /qn (packaging/windows)
#   xyscope-VERSION-portable.zip both .exe files, README.txt and the licence,
#                                for a PC without admin rights
#   bash scripts/windows.sh           all of it
#   bash scripts/windows.sh --tests   also the unit tests, to run under wine
#   bash scripts/windows.sh --sign CERT KEY [--timestamp URL]
#       signs the .exe files and the installers with osslsigncode: CERT is
#       the certificate chain (PEM or DER), KEY its private key
#       (docs/windows.md)
# Options -D... go to CMake, for the project's addresses:
#   bash scripts/windows.sh -DXYSCOPE_HOMEPAGE=https://school.example/xyscope
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
usage="usage: scripts/windows.sh [--tests] [--sign CERT KEY [--timestamp URL]] [-DXYSCOPE_HOMEPAGE=... ...]"
tests=OFF
cert="" key="" timestamp=""
defines=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tests) tests=ON ;;
    --sign)
      [ $# -ge 3 ] || xyscope_fail "$usage"
      cert="$2" key="$3"
      shift 2
      [ -r "$cert" ] || xyscope_fail "cannot read the certificate $cert"
      [ -r "$key" ] || xyscope_fail "cannot read the key $key"
      ;;
    --timestamp)
      [ $# -ge 2 ] || xyscope_fail "$usage"
      timestamp="$2"
      shift
      ;;
    -D*) defines+=("$1") ;;
    *) xyscope_fail "$usage" ;;
  esac
  shift
done
[ -z "$timestamp" ] || [ -n "$cert" ] || xyscope_fail "--timestamp goes with --sign"
mapfile -t packages < <(xyscope_packages windows)
xyscope_install "${packages[@]}"
log="$(mktemp)"
stage="$(mktemp -d)"
trap 'rm -rf "$log" "$stage"' EXIT

# Builds and strips one architecture: $1 the build dir, $2 the toolchain's
# machine name.
build() {
  local dir="$1" machine="$2"
  cmake -S "$XYSCOPE_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$XYSCOPE_ROOT/cmake/mingw-w64-$machine.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DXYSCOPE_BENCHMARKS=OFF -DXYSCOPE_TESTS="$tests" "${defines[@]}" >"$log" 2>&1 || {
    tail -20 "$log" >&2
    xyscope_fail "cmake configuration for Windows ($machine) failed"
  }
  # Linked anew each time, so that an .exe stripped or signed by an earlier
  # run is never stripped or signed again.
  rm -f "$dir/xyscope.exe"
  cmake --build "$dir" -j "$(nproc)" >/dev/null || {
    cmake --build "$dir" -j 1 2>&1 | grep -E "error|Error" | head -20 >&2
    xyscope_fail "the Windows build ($machine) failed"
  }
  "$machine-w64-mingw32-strip" "$dir/xyscope.exe" || xyscope_fail "cannot strip $dir/xyscope.exe"
}

# Signs file $1 in place, when --sign was given.
sign() {
  [ -z "$cert" ] || bash "$XYSCOPE_ROOT/packaging/windows/sign.sh" "$1" "$cert" "$key" xyscope "$homepage" ${timestamp:+"$timestamp"}
}

dir="$XYSCOPE_ROOT/build-win"
build "$dir" x86_64
build "$XYSCOPE_ROOT/build-win32" i686
cp "$XYSCOPE_ROOT/build-win32/xyscope.exe" "$dir/xyscope32.exe"
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
version="$(cache_value CMAKE_PROJECT_VERSION)"
homepage="$(cache_value XYSCOPE_HOMEPAGE)"
for exe in "$dir/xyscope.exe" "$dir/xyscope32.exe" "$XYSCOPE_ROOT/build-win32/xyscope.exe"; do sign "$exe"; done

msi="$XYSCOPE_ROOT/packaging/windows/msi.sh"
for arch in x64 x86; do
  exe="$dir/xyscope.exe"
  [ "$arch" = x86 ] && exe="$dir/xyscope32.exe"
  bash "$msi" "$arch" "$version" "$homepage" "$exe" "$dir/xyscope-$version-$arch.msi"
  sign "$dir/xyscope-$version-$arch.msi"
done

# Notepad on Windows 7 reads UTF-8 by its mark, and wants CRLF line ends.
zip="$dir/xyscope-$version-portable.zip"
folder="$stage/xyscope-$version"
mkdir "$folder"
cp "$dir/xyscope.exe" "$dir/xyscope32.exe" "$folder/"
readme="$(<"$XYSCOPE_ROOT/packaging/windows/README.txt")"
{ printf '\xef\xbb\xbf'; printf '%s\n' "${readme//@HOMEPAGE@/"$homepage"}"; } | sed 's/$/\r/' >"$folder/README.txt"
sed 's/$/\r/' "$XYSCOPE_ROOT/LICENSE" >"$folder/LICENSE.txt"
rm -f "$zip"
(cd "$stage" && zip -q -X -r "$zip" "xyscope-$version") || xyscope_fail "cannot write $zip"

echo "$dir/xyscope.exe ($(($(stat -c %s "$dir/xyscope.exe") / 1024)) KB) and xyscope32.exe: copy one to Windows and double-click it"
echo "$dir/xyscope-$version-x64.msi, -x86.msi: msiexec /i FILE /qn installs for the whole machine"
echo "$zip: for a PC without admin rights"
