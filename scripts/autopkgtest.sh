#!/usr/bin/env bash
# Runs the package's autopkgtest (debian/tests) against the .changes that
# scripts/package.sh built, in a throw-away root: debootstrap makes a
# minimal root of this machine's release next to the .changes, autopkgtest
# installs the package and the tests' dependencies there through
# `-- chroot`, and the root is removed at the end. Never `-- null`, which
# would install into this machine's own /usr. As root, in CI or by hand:
#
#   sudo bash scripts/autopkgtest.sh build-package/xyscope_1.0-1_amd64.changes
#
# The root gets its own /proc, a devpts of its own and a tmpfs on /dev/shm,
# in private mount and PID namespaces: the mounts never show on this machine,
# and whatever the tests leave running is killed when the run ends. The
# root's folder is removed only once findmnt shows nothing mounted under it,
# without crossing into another file system.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
[ $# -eq 1 ] && [ -f "$1" ] || xyscope_fail "usage: scripts/autopkgtest.sh PACKAGE.changes"
[ "$(id -u)" -eq 0 ] || xyscope_fail "autopkgtest: debootstrap and chroot need root; run it with sudo"
changes=$(realpath "$1")
mapfile -t packages < <(xyscope_packages package)
xyscope_install "${packages[@]}"
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$release" ] || xyscope_fail "autopkgtest: /etc/os-release names no release to make the root of"
sources=$(xyscope_debian_sources "$release")
mirror=$(awk 'NR == 1 { print $2 }' <<<"$sources")

work=$(mktemp -d "$(dirname "$changes")/autopkgtest.XXXXXX")
root="$work/root"
start=$SECONDS
cleanup() {
  local status=$?
  xyscope_remove_root "$work" "$root" || true
  echo "autopkgtest: $([ $status -eq 0 ] && echo passed || echo "failed (exit $status)") in $((SECONDS - start)) s" >&2
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "autopkgtest: debootstrap --variant=minbase $release from $mirror" >&2
debootstrap --variant=minbase "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -20 "$work/debootstrap.log" >&2
  xyscope_fail "autopkgtest: debootstrap failed"
}
echo "$sources" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "autopkgtest: root made in $((SECONDS - start)) s" >&2

log="$(dirname "$changes")/autopkgtest.log"
echo "autopkgtest: running debian/tests in the root (the whole log: $log)" >&2
unshare --mount --propagation private --pid --fork --kill-child -- env ROOT="$root" CHANGES="$changes" \
  OUT="$work/out" bash -euo pipefail -c '
  mount -t proc proc "$ROOT/proc"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$ROOT/dev/pts"
  ln -sf pts/ptmx "$ROOT/dev/ptmx"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$ROOT/dev/shm"
  status=0
  autopkgtest --output-dir "$OUT" "$CHANGES" -- chroot "$ROOT" || status=$?
  exit "$status"
' >"$log" 2>&1 </dev/null || {
  status=$?
  tail -30 "$log" >&2
  xyscope_fail "autopkgtest failed (exit $status)"
}
grep -E '^[A-Za-z0-9_.+-]+ +(PASS|FAIL|SKIP|FLAKY)' "$log" || xyscope_fail "autopkgtest ran no test (see $log)"
