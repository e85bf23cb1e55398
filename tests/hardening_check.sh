#!/usr/bin/env bash
# Checks that the built program carries the usual hardening: PIE, full RELRO,
# the stack protector, and _FORTIFY_SOURCE=2 on every compile.
# Usage: hardening_check.sh BINARY COMPILE_COMMANDS_JSON
set -u
bin="$1"
commands="$2"
fail=0
check() {
  if eval "$2" >/dev/null 2>&1; then echo "ok: $1"; else echo "MISSING: $1"; fail=1; fi
}
check "position-independent executable" "readelf -h '$bin' | grep -q 'DYN (Position-Independent'"
check "RELRO segment" "readelf -lW '$bin' | grep -q GNU_RELRO"
check "immediate binding (full RELRO)" "readelf -d '$bin' | grep -Eq 'BIND_NOW|FLAGS_1.*NOW'"
check "stack protector in use" "readelf -sW --dyn-syms '$bin' | grep -q __stack_chk_fail"
total=$(grep -c '"command"' "$commands")
fortified=$(grep '"command"' "$commands" | grep -c -- '-D_FORTIFY_SOURCE=2')
protected=$(grep '"command"' "$commands" | grep -c -- '-fstack-protector-strong')
check "_FORTIFY_SOURCE=2 on all $total compiles" "[ '$fortified' -eq '$total' ]"
check "-fstack-protector-strong on all $total compiles" "[ '$protected' -eq '$total' ]"
exit $fail
