#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang (into build-fuzz/, apart
# from the main build) and runs each for the given seconds (default 60), all
# at once, from the seed corpus in fuzz/corpus/. Fails on any crash, leak,
# timeout or sanitizer report; the input that did it is kept under
# build-fuzz/artifacts/. Prints the executions of each target.
#
# Usage: bash scripts/fuzz.sh [SECONDS]
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

seconds="${1:-60}"
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || xyscope_fail "fuzz: SECONDS must be a whole number above 0, not \"$seconds\""
mapfile -t packages < <(xyscope_packages build fuzz)
xyscope_install "${packages[@]}"

dir="$XYSCOPE_ROOT/build-fuzz"
cmake -S "$XYSCOPE_ROOT/fuzz" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
  xyscope_fail "fuzz: cmake configuration failed"
cmake --build "$dir" -j 4 >/dev/null || {
  cmake --build "$dir" -j 1 2>&1 | grep -E "error" | head -20 >&2
  xyscope_fail "fuzz: build failed"
}

targets=(render_args cp866 keymap)
rm -rf "$dir/artifacts" "$dir/logs"
mkdir -p "$dir/artifacts" "$dir/logs"
pids=()
for t in "${targets[@]}"; do
  # New finds go to a working corpus in the build dir; the committed seeds
  # are only read.
  mkdir -p "$dir/corpus/$t"
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "./fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$t-" "$dir/corpus/$t" "$XYSCOPE_ROOT/fuzz/corpus/$t" \
    >"$dir/logs/$t.log" 2>&1) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  log="$dir/logs/$t.log"
  if wait "${pids[$i]}" && ! grep -qE "runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)" "$log"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "xyscope: fuzz_$t: ${runs:-?} executions in ${seconds} s, no crash, leak or sanitizer report"
  else
    failed=1
    echo "xyscope: fuzz_$t FAILED; the log is $log, the input under $dir/artifacts/" >&2
    grep -E "runtime error:|ERROR:|SUMMARY:|Test unit written" "$log" | head -10 >&2
  fi
done
[ "$failed" -eq 0 ] || xyscope_fail "fuzzing found a fault"
