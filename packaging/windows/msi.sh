#!/usr/bin/env bash
# Builds one of xyscope's Windows installers from packaging/windows/xyscope.wxs
# with wixl, for scripts/windows.sh and the installer's tests:
#   packaging/windows/msi.sh x64|x86 VERSION HOMEPAGE EXE OUT.msi
# wixl drops every character outside ASCII from the tables, so the Russian
# names are set afterwards with msibuild, in a database whose code page is
# set to 1251 (Cyrillic): the shortcut's, and the product's under
# installed programs. msibuild also lets an installer of the same version
# replace the installed one, which wixl's MajorUpgrade cannot say.
set -euo pipefail
fail() {
  echo "xyscope: $*" >&2
  exit 1
}
[ $# -eq 5 ] || fail "usage: packaging/windows/msi.sh x64|x86 VERSION HOMEPAGE EXE OUT.msi"
arch="$1" version="$2" homepage="$3" exe="$4" out="$5"
[[ "$arch" == x64 || "$arch" == x86 ]] || fail "the installer's architecture is x64 or x86, not $arch"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
[ -f "$exe" ] || fail "no $exe to put in the installer"
# Both architectures share it: a machine has one xyscope, and a newer
# installer of either kind replaces the installed one.
upgrade_code="{5B0B6C1E-7F3D-4E51-9C43-2A6F2E1D9A00}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# wixl takes only paths relative to the folder it runs in.
cp "$exe" "$tmp/xyscope.exe"
cp "$root/data/icons/io.github.xyscope.Xyscope.ico" "$tmp/xyscope.ico"
# Notepad on Windows 7 wants CRLF line ends.
sed 's/$/\r/' "$root/LICENSE" >"$tmp/LICENSE.txt"
# A single quote would end the SQL strings below; a web address has none
# (cmake/ProjectAddress.cmake checks it), but the script is told anything.
[[ "$homepage" != *"'"* ]] || fail "the homepage $homepage holds a quote"
(cd "$tmp" && wixl -a "$arch" -D Arch="$arch" -D UpgradeCode="$upgrade_code" -D Version="$version" -D Homepage="$homepage" -D Exe=xyscope.exe \
  -D Icon=xyscope.ico -D Licence=LICENSE.txt -o out.msi "$here/xyscope.wxs" 2>log) || {
  cat "$tmp/log" >&2
  fail "wixl could not build the $arch installer"
}
printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$tmp/_ForceCodepage.idt"
# The upgrade rule's attributes are part of its key, so the rule is put in
# anew: 513 also takes the same version (1 + VersionMaxInclusive).
queries=(
  "UPDATE Shortcut SET Name = 'Осциллограф X-Y' WHERE Shortcut = 'StartMenu'"
  "UPDATE \`Property\` SET \`Value\` = 'xyscope (Осциллограф X-Y)' WHERE \`Property\` = 'ProductName'"
  "DELETE FROM Upgrade WHERE ActionProperty = 'WIX_UPGRADE_DETECTED'"
  "INSERT INTO Upgrade (UpgradeCode, VersionMax, Attributes, ActionProperty) VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"
)
msibuild "$tmp/out.msi" -i "$tmp/_ForceCodepage.idt" >"$tmp/log" 2>&1 || {
  cat "$tmp/log" >&2
  fail "msibuild could not set the $arch installer's code page"
}
for query in "${queries[@]}"; do
  # msibuild fails with its usage text on stdout, and a note on stderr.
  msibuild "$tmp/out.msi" -q "$query" >"$tmp/log" 2>&1 || {
    tail -3 "$tmp/log" >&2
    fail "msibuild could not finish the $arch installer: $query"
  }
done
mv "$tmp/out.msi" "$out"
