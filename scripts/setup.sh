# Installs what xyscope needs on Debian or Ubuntu and builds it.
# Sourced by scripts/run.sh, scripts/test.sh and scripts/bench.sh.
set -euo pipefail

XYSCOPE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
XYSCOPE_BUILD="${XYSCOPE_ROOT}/build"

XYSCOPE_PACKAGE_LIST="${XYSCOPE_ROOT}/scripts/packages.txt"

# Prints the packages of the groups in "$@" (see scripts/packages.txt).
xyscope_packages() {
  local groups=" $* "
  local group pkg rest
  while read -r group pkg rest; do
    [[ -z "$group" || "$group" == \#* ]] && continue
    [[ "$groups" == *" $group "* ]] && echo "$pkg"
  done <"$XYSCOPE_PACKAGE_LIST"
  return 0
}

# Packages for building and running; the tests and benchmarks add theirs.
mapfile -t XYSCOPE_PACKAGES < <(xyscope_packages build)

xyscope_fail() {
  echo "xyscope: $*" >&2
  exit 1
}

# Installs the packages in "$@" that are not installed yet.
xyscope_install() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  command -v apt-get >/dev/null || xyscope_fail "cannot install ${missing[*]}: this is not a Debian or Ubuntu system"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || xyscope_fail "need root or sudo to install ${missing[*]}"
    sudo=(sudo)
  fi
  # An i386 package (wine32) needs the architecture added first.
  if [[ " ${missing[*]}" == *":i386"* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386 || xyscope_fail "cannot add the i386 architecture for ${missing[*]}"
  fi
  echo "xyscope: installing ${missing[*]}" >&2
  # Another apt-get at work (an unattended upgrade) is waited for, not failed on.
  local wait=(-o DPkg::Lock::Timeout=600)
  "${sudo[@]}" apt-get "${wait[@]}" update -qq || xyscope_fail "apt-get update failed"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null || xyscope_fail "could not install ${missing[*]}"
}

# The apt sources of a new installation of release $1 (the release, its
# updates and its security fixes), from the first http(s) Debian mirror of
# this machine's own apt sources, in either the one-line or the deb822
# format. For the throw-away roots of scripts/fresh-check.sh and
# scripts/autopkgtest.sh.
xyscope_debian_sources() {
  local release="$1" mirror security
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^deb / { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }
         /^URIs:/ { print $2; exit }' | grep -v security | head -1 || true)
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  security=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -v '^ *#' | grep -oE 'https?://[^ ]*security[^ ]*' | head -1 || true)
  [ -n "$security" ] || security=http://deb.debian.org/debian-security
  printf 'deb %s %s main\n' "$mirror" "$release" "$mirror" "$release-updates" "$security" "$release-security"
}

# The mount points at or under folder $1, deepest first.
xyscope_mounts_under() {
  findmnt -rn -o TARGET | awk -v r="$1" 'index($0, r) == 1' | sort -r
}

# Removes folder $1 with the throw-away root $2 in it, once nothing is
# mounted under the root, and without crossing into another file system;
# else says what is still mounted and leaves it all in place.
xyscope_remove_root() {
  local left
  left=$(xyscope_mounts_under "$2")
  if [ -n "$left" ]; then
    printf 'xyscope: still mounted under %s, so it is left in place:\n%s\n' "$2" "$left" >&2
    return 1
  fi
  rm -rf --one-file-system "$1"
}

# Configures and builds into build dir $1 with extra CMake options after it.
xyscope_build() {
  local dir="$1"
  shift
  cmake -S "$XYSCOPE_ROOT" -B "$dir" "$@" >/dev/null || xyscope_fail "cmake configuration failed"
  cmake --build "$dir" -j "$(nproc)" >/dev/null || {
    cmake --build "$dir" -j 1 2>&1 | grep -E "error|Error" | head -20 >&2
    xyscope_fail "build failed"
  }
}

# The browser engines, node and the npm packages (tests/web) that the
# page's tests and benchmarks drive them with. Any node and npm will do; Debian's where none is.
xyscope_web_tools() {
  mapfile -t packages < <(xyscope_packages web)
  xyscope_install "${packages[@]}"
  command -v node >/dev/null || xyscope_install nodejs
  command -v npm >/dev/null || xyscope_install npm
  local web="$XYSCOPE_ROOT/tests/web"
  [ "$web/node_modules/.package-lock.json" -nt "$web/package-lock.json" ] && return 0
  (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) || xyscope_fail "npm ci in tests/web failed"
}

# Runs ctest in build dir $1 with the options after it, and prints a passing
# run short: the skipped tests with their reasons, the time per label and the
# summary. A failing test's output is printed in full.
xyscope_ctest() {
  local dir="$1"
  shift
  local log="$dir/ctest.log" junit="$dir/ctest-junit.xml"
  local status=0
  (cd "$dir" && ctest --output-on-failure --output-junit "$junit" "$@") >"$log" 2>&1 || status=$?
  grep -vE '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log" | grep -v '^$' || true
  [ -f "$junit" ] && python3 - "$junit" <<'PY' || true
import sys, xml.etree.ElementTree as ET
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("skipped") is not None:
        out = (case.findtext("system-out") or "").strip().splitlines()
        print(f"skipped: {case.get('name')}: {out[-1] if out else 'no reason given'}")
PY
  return $status
}
