#!/usr/bin/env bash
# Runs the libFuzzer targets: scripts/fuzz.sh [SECONDS] [TARGET...]
# Each target (all when none is named; "movie" and "fuzz_movie" both work)
# runs SECONDS (default 60) with its dictionary, over its seeds and the
# corpus it grew before. Needs a build with TARNEL_FUZZ=ON in
# ${TARNEL_FUZZ_BUILD:-build-asan}; seeds, corpora and findings live in
# ${TARNEL_FUZZ_DIR:-<build>/fuzz}, never in the repository. Fails when a
# target finds a crash, leak, timeout or out-of-memory, and prints how to
# reproduce it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"; shift || true
build="${TARNEL_FUZZ_BUILD:-build-asan}"
bin="$build/tests/fuzz"
work="$(mkdir -p "${TARNEL_FUZZ_DIR:-$build/fuzz}" && cd "${TARNEL_FUZZ_DIR:-$build/fuzz}" && pwd)"
all=(movie actions abc shapes images sounds standalone render rebuild as2_compile)
if [ "$#" -gt 0 ]; then targets=("${@#fuzz_}"); else targets=("${all[@]}"); fi

if [ ! -x "$bin/fuzz_seeds" ]; then
  echo "no fuzz targets in $build: configure it with CC=clang CXX=clang++ -DTARNEL_FUZZ=ON and build" >&2
  exit 2
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Targets that write files (the rebuild) keep them beside the corpora.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
options=(-rss_limit_mb=2048 -malloc_limit_mb=2048 -timeout=30 -print_final_stats=1)

# Seeds are made again whenever the seed writer was rebuilt.
if [ ! -f "$work/seeds/.stamp" ] || [ "$bin/fuzz_seeds" -nt "$work/seeds/.stamp" ]; then
  rm -rf "$work/seeds"
  "$bin/fuzz_seeds" "$work/seeds"
  touch "$work/seeds/.stamp"
fi

# One target's run; its summary line goes to $work/logs/<target>.result and,
# when it found something, the details to $work/logs/<target>.details.
run_target() {
  local t="$1" exe="$bin/fuzz_$1"
  local corpus="$work/corpus/$t" findings="$work/findings/$t" log="$work/logs/$t.log"
  local result_file="$work/logs/$t.result" details="$work/logs/$t.details"
  rm -f "$result_file" "$details"
  if [ ! -x "$exe" ]; then
    echo "unknown target: $t" >"$details"
    printf '%-18s %10s %10s %8s %8s %s\n' "fuzz_$t" - - - - UNKNOWN >"$result_file"
    return
  fi
  mkdir -p "$corpus" "$findings"
  local status=0
  "$exe" "${options[@]}" -max_total_time="$seconds" -dict="tests/fuzz/$t.dict" \
    -artifact_prefix="$findings/" "$corpus" "$work/seeds/fuzz_$t" >"$log" 2>&1 || status=$?
  final_stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  local last cov ft result=ok
  last="$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)"
  cov="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  [ "$status" -ne 0 ] && result=FINDING
  printf '%-18s %10s %10s %8s %8s %s\n' "fuzz_$t" "$(final_stat number_of_executed_units)" \
    "$(final_stat average_exec_per_sec)" "${cov:-?}" "${ft:-?}" "$result" >"$result_file"
  if [ "$status" -ne 0 ]; then
    local artifact
    artifact="$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)"
    {
      echo "---- fuzz_$t failed (exit $status); log: $log"
      grep -E 'ERROR: |SUMMARY: |runtime error|#[0-9]+ 0x' "$log" | head -25 || true
      echo "reproduce: $exe ${artifact:-$findings/<file>}"
      echo "           (ASAN_OPTIONS=$ASAN_OPTIONS UBSAN_OPTIONS=$UBSAN_OPTIONS; add -minimize_crash=1 -runs=10000 to shrink it)"
    } >"$details"
  fi
}

# Targets run side by side, one per core (TARNEL_FUZZ_JOBS sets how many), so
# the whole pass takes SECONDS per round rather than per target.
jobs_max="${TARNEL_FUZZ_JOBS:-$(nproc)}"
mkdir -p "$work/logs"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs_max" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait

failed=()
printf '%-18s %10s %10s %8s %8s %s\n' target execs exec/s cov ft result
for t in "${targets[@]}"; do
  cat "$work/logs/$t.result" 2>/dev/null || printf '%-18s %s\n' "fuzz_$t" "NO RESULT"
  if [ -s "$work/logs/$t.details" ] || [ ! -f "$work/logs/$t.result" ]; then
    failed+=("$t")
    cat "$work/logs/$t.details" 2>/dev/null || true
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (corpora and findings: $work)" >&2
  exit 1
fi
