#!/usr/bin/env bash
# Checks that the C++ sources are as clang-format (.clang-format) lays them
# out. The layout differs between clang-format's major versions, so the
# check holds the tree to the version it was formatted with, Debian 12's;
# another version says so and skips.
# Usage: format_check.sh SOURCE_DIR
set -u
src="$1"
want=14
command -v clang-format >/dev/null || { echo "format: clang-format is missing (scripts/packages.txt, group test)"; exit 1; }
have=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$have" != "$want" ]; then
  echo "format: skipped: the tree is laid out by clang-format $want, and this is $have"
  exit 77
fi
cd "$src" || exit 1
mapfile -t files < <(find app src platform tools tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1) && exit 0
echo "$out" | grep -E '^[^ ].*(warning|error):' | cut -d: -f1 | sort -u | sed 's/^/format: not laid out by clang-format: /'
echo "format: run clang-format -i on those files"
exit 1
