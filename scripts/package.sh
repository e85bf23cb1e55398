#!/usr/bin/env bash
# Builds xyscope's Debian source package and its .deb into build-package/, as
# the archive does: an orig tarball made by `git archive` (the working
# tree's tracked files as they are now), debian/ beside it, and
# `dpkg-buildpackage -us -uc` in the unpacked tree, which builds the browser
# page inside the package too. Prints the .changes file's path.
# With --check it then
#   - runs lintian --pedantic on the .changes: any error or warning fails,
#     the info and pedantic tags are listed;
#   - unpacks the .dsc elsewhere, builds the .deb again there and fails
#     unless both .deb files are byte for byte the same;
#   - in CI (CI=true, as root), runs the package's autopkgtest in a
#     throw-away root (scripts/autopkgtest.sh).
# Options -D... set the project's addresses in the source package it writes:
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
command -v git >/dev/null || xyscope_fail "git is needed to make the orig tarball"

dir="$XYSCOPE_ROOT/build-package"
rm -rf --one-file-system "$dir"
mkdir -p "$dir"
changelog="$XYSCOPE_ROOT/debian/changelog"
version=$(dpkg-parsechangelog -l "$changelog" -SVersion) || xyscope_fail "debian/changelog cannot be read"
upstream=${version%-*}
src="$dir/xyscope-$upstream"

# The tracked files as the working tree has them (a clean tree: HEAD).
tree=$(git -C "$XYSCOPE_ROOT" stash create 2>/dev/null || true)
tree=${tree:-HEAD}
git -C "$XYSCOPE_ROOT" archive --format=tar --prefix="xyscope-$upstream/" "$tree" -- . ':(exclude)debian' |
  xz -6 -T1 >"$dir/xyscope_$upstream.orig.tar.xz" || xyscope_fail "git archive failed"
tar -xf "$dir/xyscope_$upstream.orig.tar.xz" -C "$dir"
git -C "$XYSCOPE_ROOT" archive --format=tar "$tree" -- debian | tar -x -C "$src" ||
  xyscope_fail "debian/ could not be laid into $src"
if [ ${#defines[@]} -gt 0 ]; then
  python3 "$XYSCOPE_ROOT/scripts/debian_addresses.py" write "$src" "${defines[@]}" || exit 1
fi

# Builds the source package (when $2 is "full") and the .deb in source tree $1.
build() {
  local tree="$1" what="$2" log="$1.log"
  local only=()
  [ "$what" = full ] || only=(-b)
  (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc "${only[@]}" >"$log" 2>&1) || {
    tail -30 "$log" >&2
    xyscope_fail "dpkg-buildpackage failed in $tree (the whole log: $log)"
  }
}
build "$src" full
changes="$dir/xyscope_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
[ -f "$changes" ] || xyscope_fail "dpkg-buildpackage wrote no $changes"
echo "$changes"
[ "$check" -eq 1 ] || exit 0

echo "xyscope: lintian --pedantic $(basename "$changes")"
lintian --pedantic --display-info --tag-display-limit 0 "$changes" >"$dir/lintian.log" 2>&1 || true
cat "$dir/lintian.log"
if grep -q '^[EW]:' "$dir/lintian.log"; then xyscope_fail "lintian reports errors or warnings"; fi

# The same source, unpacked and built again in another folder, must give the
# same .deb files, byte for byte.
again="$dir/again"
mkdir "$again"
(cd "$again" && dpkg-source -x "$dir/xyscope_$version.dsc" "xyscope-$upstream" >/dev/null 2>&1) ||
  xyscope_fail "dpkg-source could not unpack xyscope_$version.dsc"
# Another umask and time zone too, as another machine would have.
(umask 0002 && TZ=Etc/GMT-14 build "$again/xyscope-$upstream" binary) || exit 1
for deb in "$dir"/*.deb; do
  cmp -s "$deb" "$again/$(basename "$deb")" || {
    command -v diffoscope >/dev/null && diffoscope "$deb" "$again/$(basename "$deb")" | head -40 >&2
    xyscope_fail "$(basename "$deb") is not the same when built twice"
  }
done
echo "xyscope: two builds gave the same $(cd "$dir" && ls ./*.deb | tr '\n' ' ')"

if [ "${CI:-}" != "true" ] || [ "$(id -u)" -ne 0 ]; then
  echo "xyscope: autopkgtest runs in CI only (as root with CI=true: bash scripts/autopkgtest.sh $changes)"
  exit 0
fi
bash "$XYSCOPE_ROOT/scripts/autopkgtest.sh" "$changes"
