#!/usr/bin/env bash
# The round trip itself, on movies compiled at test time from fixtures/:
# a movie that traces the same lines every run comes out `same`, one that
# traces a random number `not-deterministic`, and a pair whose second line
# differs is reported at that line.
#
#   check_fixtures.sh BUILD_DIR
#
# Status 77 (skip) when a tool is missing, unless TARNEL_AS3_ORACLES=required.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="$(cd "${1:?usage: check_fixtures.sh BUILD_DIR}" && pwd)"
out="$build/tests/as3-roundtrip/fixtures"
mkdir -p "$out"

skip_or_fail() {
  echo "as3 round trip fixtures: $1"
  [ "${TARNEL_AS3_ORACLES:-}" = "required" ] && exit 1
  exit 77
}

for main in Steady Changed Random; do
  status=0
  log="$("$here/compile.sh" "$build" "$here/fixtures" "$main.as" "$out/$main.swf" 2>&1)" || status=$?
  [ "$status" -eq 77 ] && skip_or_fail "$log"
  [ "$status" -eq 0 ] || { echo "$log" >&2; exit 1; }
done

failed=0
expect() {
  local what="$1" pattern="$2" report="$3"
  if grep -qE "$pattern" <<<"$report"; then
    echo "ok   $what"
  else
    echo "FAIL $what: expected a line matching /$pattern/ in:" >&2
    echo "$report" >&2
    failed=1
  fi
}

status=0
report="$(TARNEL_BUILD="$build" "$root/scripts/as3-roundtrip.sh" "$out/Steady.swf" "$out/Random.swf" 2>&1)" || status=$?
[ "$status" -eq 77 ] && skip_or_fail "$report"
expect "a steady movie decompiles, compiles and traces the same" "Steady\.swf: same \(7 trace lines\)" "$report"
expect "a movie that traces a random number is not deterministic" "Random\.swf: not-deterministic: line 2: " "$report"
expect "the counts line" "^counts: same=1 differs=0 no-compile=0 no-run=0 not-deterministic=1$" "$report"

list="$out/changed.tsv"
printf 'changed\t%s\t%s\n' "$out/Steady.swf" "$out/Changed.swf" > "$list"
report="$(node "$root/tests/player/roundtrip_compare.mjs" --list "$list" --frames 30 2>&1)" || true
expect "a changed line is reported where it differs" \
  '^changed: differs: line 2: expected "squares 30", got "sum of squares 30"$' "$report"

json="$(TARNEL_BUILD="$build" "$root/scripts/as3-roundtrip.sh" --json "$out/Steady.swf" 2>&1)" || true
expect "--json gives the outcome and the counts" '"outcome": "same"' "$json"
exit "$failed"
