#!/usr/bin/env bash
# The ActionScript 1/2 round trip: scripts/as2-roundtrip.sh [--json] MOVIE...
#
# For each movie: decompile every script (`tarnel script`), compile each back
# into the movie's copy in its place (`tarnel script ... --replace`), then
# play the original twice and the copy once in Ruffle and compare their traces
# line by line (scripts/lib/roundtrip.sh). One line per movie: `same`,
# `differs: <first differing line>`, `no-compile: <first error>`, `no-run:
# <reason>` or `not-deterministic`; then a line `counts: ...`. Exit status 0
# when every movie is `same`, 1 when one is not, 77 when a tool is missing
# (a tarnel that cannot replace scripts included), 64 on a wrong command line.
set -euo pipefail
roundtrip_name="as2-roundtrip"
# shellcheck source-path=SCRIPTDIR source=lib/roundtrip.sh
source "$(dirname "$0")/lib/roundtrip.sh"
roundtrip_begin "$@"

"$roundtrip_tarnel" script --help 2>/dev/null | grep -q -- '--replace' ||
  roundtrip_missing "this tarnel cannot replace scripts (tarnel script --replace)"

recompile() {
  local movie="$1" work="$2" name="$3" log index
  mkdir -p "$work"
  if "$roundtrip_tarnel" tags "$movie" 2>/dev/null | grep -qE '\bDoABC\b'; then
    roundtrip_fail "$name" no-run "an ActionScript 3 movie (scripts/as3-roundtrip.sh)"
    return
  fi
  local copy="$work/copy.swf"
  cp "$movie" "$copy"
  local indices
  indices="$("$roundtrip_tarnel" scripts "$movie" --json 2>/dev/null | sed -n 's/.*"index": *\([0-9]*\).*/\1/p')" || true
  if [ -z "$indices" ]; then
    roundtrip_fail "$name" no-run "no script to compile"
    return
  fi
  for index in $indices; do
    if ! log="$("$roundtrip_tarnel" script "$movie" "$index" "$work/script$index.as" 2>&1)"; then
      roundtrip_fail "$name" no-compile "decompiler: script $index: $(head -n1 <<<"$log")"
      return
    fi
    if ! log="$("$roundtrip_tarnel" script "$copy" "$index" --replace "$work/script$index.as" \
        --save "$work/next.swf" 2>&1)"; then
      roundtrip_fail "$name" no-compile "$(grep -m1 -v '^\s*$' <<<"${log//$work\//}")"
      return
    fi
    mv "$work/next.swf" "$copy"
  done
  roundtrip_add "$name" "$movie" "$copy"
}

n=0
for movie in "${roundtrip_movies[@]}"; do
  n=$((n + 1))
  if [ ! -f "$movie" ]; then
    roundtrip_fail "$movie" no-run "no such file"
    continue
  fi
  recompile "$movie" "$roundtrip_work/$n" "$movie"
done
roundtrip_end
