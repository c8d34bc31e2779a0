# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154  # variables shared with the scripts that source this file
# Shared by the round-trip scripts (sourced): option parsing, tool checks,
# the work folder, and the second half of every round trip, which plays each
# original movie twice and its recompiled copy once in Ruffle inside headless
# Chromium (tests/player/roundtrip_compare.mjs) and compares their traces.
#
# A script sets `roundtrip_name` and calls roundtrip_begin "$@"; then, per
# movie, roundtrip_add NAME ORIGINAL RECOMPILED (or roundtrip_fail NAME STATUS
# REASON when it could not make the copy); finally roundtrip_end.
#
# Environment: TARNEL_BUILD (default build/), TARNEL_ROUNDTRIP_FRAMES (frames
# each movie plays, default 60, at TARNEL_ROUNDTRIP_FRAME_RATE, default 30),
# TARNEL_ROUNDTRIP_KEEP=DIR keeps the work files there.

roundtrip_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
roundtrip_json=0
roundtrip_movies=()

roundtrip_usage() {
  echo "usage: $0 [--json] MOVIE..." >&2
  exit 64
}

# Status 77 tells a caller (the tests) that a tool is missing, not that a movie failed.
roundtrip_missing() {
  echo "$roundtrip_name: $1" >&2
  exit 77
}

roundtrip_begin() {
  while [ $# -gt 0 ]; do
    case "$1" in
      --json) roundtrip_json=1 ;;
      -h|--help) roundtrip_usage ;;
      --) shift; roundtrip_movies+=("$@"); break ;;
      -*) roundtrip_usage ;;
      *) roundtrip_movies+=("$1") ;;
    esac
    shift
  done
  [ ${#roundtrip_movies[@]} -gt 0 ] || roundtrip_usage
  local build="${TARNEL_BUILD:-$roundtrip_root/build}"
  roundtrip_tarnel="$(cd "$build" 2>/dev/null && pwd)/cli/tarnel"
  [ -x "$roundtrip_tarnel" ] || roundtrip_missing "$build/cli/tarnel is not built (scripts/build.sh build -- tarnel)"
  roundtrip_build="$(cd "$build" && pwd)"
  command -v node >/dev/null 2>&1 || roundtrip_missing "node is not installed"
  [ -x "${CHROMIUM:-/usr/bin/chromium}" ] || roundtrip_missing "chromium is missing (scripts/install-deps.sh)"
  roundtrip_ensure_player
  if [ -n "${TARNEL_ROUNDTRIP_KEEP:-}" ]; then
    roundtrip_work="$TARNEL_ROUNDTRIP_KEEP"
    mkdir -p "$roundtrip_work"
  else
    roundtrip_work="$(mktemp -d)"
    trap 'rm -rf "$roundtrip_work"' EXIT
  fi
  roundtrip_list="$roundtrip_work/movies.tsv"
  : > "$roundtrip_list"
}

# The pinned player and browser driver of tests/player, installed once.
roundtrip_ensure_player() {
  local dir="$roundtrip_root/tests/player"
  [ -d "$dir/node_modules/@ruffle-rs/ruffle" ] && [ -d "$dir/node_modules/playwright-core" ] && return 0
  command -v npm >/dev/null 2>&1 || roundtrip_missing "npm is not installed"
  local log
  exec 7<"$dir/package.json"
  flock 7
  if [ ! -d "$dir/node_modules/@ruffle-rs/ruffle" ] || [ ! -d "$dir/node_modules/playwright-core" ]; then
    log="$(cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts 2>&1)" ||
      roundtrip_missing "npm could not install the player: $(echo "$log" | tail -n 2)"
  fi
  exec 7<&-
}

# One line of the list; tabs and line breaks of a reason become spaces.
roundtrip_row() {
  local IFS=$'\t'
  local fields=("$@")
  fields=("${fields[@]//$'\t'/ }")
  fields=("${fields[@]//$'\n'/ }")
  fields=("${fields[@]//$'\r'/ }")
  echo "${fields[*]}" >> "$roundtrip_list"
}

roundtrip_add() { roundtrip_row "$1" "$2" "$3"; }
roundtrip_fail() { roundtrip_row "$1" "-" "-" "$2" "$3"; }

# Runs the movies and prints the report; the exit status is the comparison's
# (0 when every movie came out `same`).
roundtrip_end() {
  local args=(--list "$roundtrip_list" --frames "${TARNEL_ROUNDTRIP_FRAMES:-60}"
              --frame-rate "${TARNEL_ROUNDTRIP_FRAME_RATE:-30}")
  [ "$roundtrip_json" = 1 ] && args+=(--json 1)
  local status=0
  node "$roundtrip_root/tests/player/roundtrip_compare.mjs" "${args[@]}" || status=$?
  return "$status"
}
