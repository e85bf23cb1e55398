#!/usr/bin/env bash
# Builds the Debian package of xyscope into build-package/, with the browser
# page that scripts/web.sh builds inside it, and prints its path. With --check it then runs lintian on it (any error fails), and, in
# CI only (CI=true, as root), installs it with apt-get, runs the installed
# xyscope-render once, checks its PNG, and removes the package again.
# Options -D... go to CMake, for the project's addresses:
#   bash scripts/package.sh -DXYSCOPE_HOMEPAGE=https://school.example/xyscope
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
check=0
defines=()
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    -D*) defines+=("$arg") ;;
    *) xyscope_fail "usage: scripts/package.sh [--check] [-DXYSCOPE_HOMEPAGE=... ...]" ;;
  esac
done
mapfile -t packages < <(xyscope_packages build package)
xyscope_install "${packages[@]}"
dir="$XYSCOPE_ROOT/build-package"
rm -f "$dir"/xyscope_*.deb
page="$XYSCOPE_ROOT/build-web/xyscope.html"
xyscope_build "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DXYSCOPE_TESTS=OFF -DXYSCOPE_BENCHMARKS=OFF \
  -DXYSCOPE_INSTALL_PAGE="$page" "${defines[@]}" $([ "${CI:-}" = true ] && echo -DXYSCOPE_WERROR=ON)
# The page names the same web site as the package: the addresses as the
# package's build has them, given or kept from an earlier run.
mapfile -t addresses < <(sed -n 's/^\(XYSCOPE_\(HOMEPAGE\|BUGTRACKER\|MAINTAINER\)\):[A-Z]*=\(.*\)$/-D\1=\3/p' \
  "$dir/CMakeCache.txt")
[ ${#addresses[@]} -eq 3 ] || xyscope_fail "no addresses in $dir/CMakeCache.txt"
bash "$XYSCOPE_ROOT/scripts/web.sh" "${addresses[@]}" >/dev/null || xyscope_fail "the browser page could not be built"
(cd "$dir" && cpack -G DEB >cpack.log 2>&1) || { cat "$dir/cpack.log" >&2; xyscope_fail "cpack failed"; }
deb=$(ls "$dir"/xyscope_*.deb)
echo "$deb"
[ "$check" -eq 1 ] || exit 0

# The page is in the package, as built.
shipped=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/xyscope/xyscope.html | sha256sum)
[ "$shipped" = "$(sha256sum <"$page")" ] || xyscope_fail "$(basename "$deb") lacks /usr/share/xyscope/xyscope.html as built"

echo "xyscope: lintian $(basename "$deb")"
# Errors fail; warnings and notes are shown.
lintian --tag-display-limit 0 "$deb" | tee "$dir/lintian.log"
if grep -q '^E:' "$dir/lintian.log"; then xyscope_fail "lintian reports errors"; fi

if [ "${CI:-}" != "true" ] || [ "$(id -u)" -ne 0 ]; then
  echo "xyscope: not installing the package outside CI (run as root with CI=true to try it)"
  exit 0
fi
if dpkg-query -W -f='${Status}' xyscope 2>/dev/null | grep -q "install ok installed"; then
  xyscope_fail "a xyscope package is installed already; not touching it"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"; apt-get remove -y -qq xyscope >/dev/null 2>&1 || true' EXIT
cp "$deb" "$work/"
(cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ./xyscope_*.deb >/dev/null) \
  || xyscope_fail "apt-get could not install $(basename "$deb")"
for f in /usr/bin/xyscope /usr/bin/xyscope-render /usr/share/man/man1/xyscope.1.gz /usr/share/man/ru/man1/xyscope.1.gz \
    /usr/share/doc/xyscope/copyright /usr/share/doc/xyscope/changelog.gz \
    /usr/share/applications/io.github.xyscope.Xyscope.desktop /usr/share/metainfo/io.github.xyscope.Xyscope.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/io.github.xyscope.Xyscope.png /usr/share/xyscope/xyscope.html \
    /usr/share/doc/xyscope/docs/gallery.md /usr/share/doc/xyscope/docs/gallery/m2-p3.png; do
  [ -e "$f" ] || xyscope_fail "the package did not install $f"
done
labels=$(cd "$work" && /usr/bin/xyscope-render Left Up Up Up --out fig.png) || xyscope_fail "installed xyscope-render failed"
python3 "$XYSCOPE_ROOT/tests/package/check_png.py" "$work/fig.png" 100 2 3 || xyscope_fail "installed xyscope-render wrote a bad PNG"
grep -q "SIN(2f+3\*PI/12)" <<<"$labels" || xyscope_fail "installed xyscope-render printed unexpected labels: $labels"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq xyscope >/dev/null || xyscope_fail "apt-get could not remove xyscope"
[ ! -e /usr/bin/xyscope ] || xyscope_fail "removing the package left /usr/bin/xyscope"
echo "xyscope: the package installs, runs and uninstalls"
