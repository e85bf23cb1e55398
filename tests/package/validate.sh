#!/usr/bin/env bash
# Checks what a software centre and man read: the desktop entry, the
# AppStream metainfo and the manuals. Any complaint, even a hint, fails.
# Usage: validate.sh desktop|metainfo|man SOURCE_DIR CONFIGURED_DIR
# (CONFIGURED_DIR holds the metainfo and manuals as the build wrote them
# from their templates, with the project's addresses filled in.)
set -u
what="$1"
src="$2"
configured="$3"
# A tool must be in scripts/packages.txt under "package", which is what
# scripts/test.sh installs.
need() {
  local pkg
  pkg=$(awk -v c="$1" '$1 == "package" { for (i = 3; i <= NF; i++) if ($i == c) print $2 }' \
    "$src/scripts/packages.txt")
  [ -n "$pkg" ] || { echo "validate: $1 is not in scripts/packages.txt under package"; exit 1; }
  command -v "$1" >/dev/null && return 0
  if [ "${CI:-}" = "true" ]; then echo "validate: $pkg is missing, and CI needs it"; exit 1; fi
  echo "validate: skipped: apt-get install $pkg (scripts/test.sh installs it)"
  exit 77
}
quiet() {  # runs "$@" and fails on a non-zero exit or any message on stderr
  local out
  out=$("$@" 2>&1 >/dev/null)
  local rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then echo "validate: $* (exit $rc):"; echo "$out"; return 1; fi
}
fail=0
case "$what" in
  desktop)
    need desktop-file-validate
    # The program's entry, and the page's as configured with its path.
    for entry in "$src/data/io.github.xyscope.Xyscope.desktop" \
        "$configured/data/io.github.xyscope.Xyscope.Browser.desktop"; do
      quiet desktop-file-validate "$entry" && echo "ok: $entry" || fail=1
    done
    ;;
  metainfo)
    need appstreamcli
    out=$(appstreamcli validate --no-net --explain "$configured/data/io.github.xyscope.Xyscope.metainfo.xml" 2>&1) || fail=1
    echo "$out"
    # Errors and warnings fail; the info and pedantic notes do not.
    grep -Eq '^[EW]:' <<<"$out" && fail=1
    # What a software centre reads is the DEP-11 form: there the description
    # must keep its list of keys in English (C) and in Russian, with no
    # empty list in either.
    yaml=$(mktemp)
    if appstreamcli convert --format=yaml "$configured/data/io.github.xyscope.Xyscope.metainfo.xml" "$yaml" \
        >/dev/null 2>&1; then
      lists=$(awk '
        /^Description:/ { on = 1; next }
        on && /^[^ ]/ { on = 0 }
        on && /^  [A-Za-z_@]+: / { lang = $1; sub(":", "", lang); next }
        on && /<ul>/ { items = 0 }
        on && /<li>/ { items++; count[lang]++ }
        on && /<\/ul>/ && items == 0 { bare[lang] = 1 }
        END { for (l in count) { state = "ok"; if (l in bare) state = "empty"; print l, count[l], state } }
      ' "$yaml" | sort)
      echo "DEP-11 lists (language, items): $(tr '\n' ' ' <<<"$lists")"
      [ "$lists" = $'C 4 ok\nru 4 ok' ] || { echo "validate: the DEP-11 description lists are not 4 keys in C and in ru"; fail=1; }
    else
      echo "validate: appstreamcli convert failed"
      fail=1
    fi
    rm -f "$yaml"
    ;;
  man)
    need groff
    need man
    for page in "$configured"/man/*.1 "$configured"/man/ru/*.1; do
      if quiet env LC_ALL=C.UTF-8 groff -ww -z -k -man -Tutf8 "$page" &&
        quiet env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page"; then
        echo "ok: $page"
      else
        fail=1
      fi
    done
    ;;
  *) echo "validate: unknown check $what"; exit 2 ;;
esac
exit $fail
