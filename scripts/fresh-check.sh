#!/usr/bin/env bash
# Runs CI on a brand-new Debian: builds a minimal root with debootstrap,
# clones this repository's main branch into it, and runs `CI=true bash
# .ci/run` there with nothing installed but the base system, so that a
# package the scripts forget to install fails here and not on a school's new
# machine. For developers, as root; run it whenever an install list changes.
#
#   sudo bash scripts/fresh-check.sh [bookworm|trixie] [--chroot] [--keep]
#
# The root is entered with pivot_root, as a container is, or with --chroot
# by a plain chroot, as a build chroot is (where the kernel refuses user
# namespaces). Either way it runs in a PID namespace of its own: when the
# run ends, everything it started (a daemon such as wineserver included) is
# killed with it, and nothing keeps the root's mounts alive.
#
# The mirror is the first Debian mirror in this machine's own apt sources.
# The root lives in a temporary folder under /var/tmp (XYSCOPE_FRESH_DIR to
# choose another parent) and is removed at the end unless --keep is given;
# the branch is main unless XYSCOPE_FRESH_REF names another.
#
# The root's mounts (proc, sys, dev, dev/pts, a tmpfs on dev/shm) are made in
# a private mount namespace, so they end with it whatever happens, and they
# are unmounted again on the way out as well. The folder is removed only once
# findmnt shows nothing mounted under it, and then without crossing into any
# other file system.
#
# npm: the registry may need this machine's own set-up (its CA bundle, a
# proxy), which a fresh root does not have, so tests/web/node_modules is laid
# into the clone from here with `npm ci` before the root is entered. The
# root's own scripts then find it up to date and keep it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

release=bookworm
keep=0
mode=pivot_root
for arg in "$@"; do
  case "$arg" in
    bookworm | trixie) release="$arg" ;;
    --keep) keep=1 ;;
    --chroot) mode=chroot ;;
    *) xyscope_fail "usage: scripts/fresh-check.sh [bookworm|trixie] [--chroot] [--keep]" ;;
  esac
done
[ "$(id -u)" -eq 0 ] || xyscope_fail "fresh-check: debootstrap and chroot need root; run it with sudo"
mapfile -t packages < <(xyscope_packages fresh)
xyscope_install "${packages[@]}"
command -v npm >/dev/null || xyscope_fail "fresh-check: npm is needed here to lay in tests/web/node_modules"

sources=$(xyscope_debian_sources "$release")
mirror=$(awk 'NR == 1 { print $2 }' <<<"$sources")

ref="${XYSCOPE_FRESH_REF:-main}"
parent="${XYSCOPE_FRESH_DIR:-/var/tmp}"
work=$(mktemp -d "$parent/xyscope-fresh-$release.XXXXXX")
root="$work/root"
start=$SECONDS

cleanup() {
  local status=$?
  local target
  for target in $(xyscope_mounts_under "$root"); do umount "$target" 2>/dev/null || umount -l "$target" || true; done
  if [ "$keep" -eq 1 ]; then
    echo "fresh-check: the root is kept at $root" >&2
  else
    xyscope_remove_root "$work" "$root" || true
  fi
  echo "fresh-check: $release ($mode): $([ $status -eq 0 ] && echo passed || echo "failed (exit $status)") in $((SECONDS - start)) s" >&2
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "fresh-check: debootstrap --variant=minbase $release from $mirror" >&2
debootstrap --variant=minbase "$release" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -20 "$work/debootstrap.log" >&2
  xyscope_fail "fresh-check: debootstrap failed"
}
# As a new installation has them: the release, its updates and its
# security fixes (Firefox ESR, Chromium and others come through those).
echo "$sources" >"$root/etc/apt/sources.list"
echo "fresh-check: root made in $((SECONDS - start)) s" >&2

git clone --quiet --branch "$ref" --single-branch "$XYSCOPE_ROOT" "$root/xyscope"
(cd "$root/xyscope/tests/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) ||
  xyscope_fail "fresh-check: npm ci in the clone's tests/web failed"

# In a mount namespace of its own, the root's mounts never show on this
# machine and go away with the last process in it; in a PID namespace of its
# own, the last process goes when the run does: the kernel kills every
# process left in it when its first one, the shell below, ends, and
# --kill-child ends that shell if unshare itself is stopped. The proc mounted
# there shows that namespace's processes only.
echo "fresh-check: CI=true bash .ci/run in the root, entered by $mode" >&2
unshare --mount --propagation private --pid --fork --kill-child -- \
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin ROOT="$root" MODE="$mode" bash -euo pipefail -c '
  mount --rbind "$ROOT" "$ROOT"
  mount -t proc proc "$ROOT/proc"
  mount -t sysfs sys "$ROOT/sys"
  mount --bind /dev "$ROOT/dev"
  mount --bind /dev/pts "$ROOT/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$ROOT/dev/shm"
  cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
  new_root=/
  proc=/proc
  if [ "$MODE" = pivot_root ]; then
    # The root becomes this mount namespace root, as in a container.
    mkdir -p "$ROOT/.host"
    cd "$ROOT"
    pivot_root . .host
    umount -l /.host
    rmdir /.host
  else
    new_root=$ROOT
    proc=$ROOT/proc
  fi
  # Not exec: this shell stays the first process of the PID namespace, and
  # reaps what is orphaned in it, until the run ends.
  status=0
  chroot "$new_root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root LANG=C.UTF-8 TERM=dumb CI=true \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /xyscope && bash .ci/run" </dev/null || status=$?
  left=""
  for dir in "$proc"/[0-9]*; do
    [ "${dir##*/}" != 1 ] && read -r comm <"$dir/comm" 2>/dev/null && left+=" ${dir##*/}:$comm"
  done
  [ -z "$left" ] || echo "fresh-check: still running at the end, and killed with the root:$left" >&2
  exit "$status"
'
