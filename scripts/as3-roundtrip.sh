#!/usr/bin/env bash
# The ActionScript 3 round trip: scripts/as3-roundtrip.sh [--json] MOVIE...
#
# For each movie: decompile every class (`tarnel export --kind abc`), compile
# the printed classes again with Royale's mxmlc against declaration-only
# stubs of the player's classes (tests/as3/roundtrip/stubs, kept external so
# the player's own classes run), put the new code in place of the movie's
# ABC blocks (every other record stays), then play the original twice and
# the copy once in Ruffle and compare their traces line by line. One line per
# movie: `same`, `differs: <first differing line>`, `no-compile: <first
# compiler error>`, `no-run: <reason>` or `not-deterministic`; then a line
# `counts: ...`. Exit status 0 when every movie is `same`, 1 when one is not,
# 77 when a tool is missing, 64 on a wrong command line.
# Environment: see scripts/lib/roundtrip.sh; TARNEL_ROUNDTRIP_COMPILE_SECONDS
# bounds one compile (default 300).
set -euo pipefail
roundtrip_name="as3-roundtrip"
# shellcheck source-path=SCRIPTDIR source=lib/roundtrip.sh
source "$(dirname "$0")/lib/roundtrip.sh"
roundtrip_begin "$@"

here="$roundtrip_root/tests/as3/roundtrip"
command -v java >/dev/null 2>&1 || roundtrip_missing "java is not installed (scripts/install-deps.sh)"
log="$("$roundtrip_root/tests/as3/make_fixtures.sh" royale-home)" || roundtrip_missing "$log"

# The first error of a compiler log, with the work folder taken off its paths.
first_error() {
  local log="$1" src="$2" line
  line="$(grep -m1 -E '\.as\([0-9]+\): col: [0-9]+ ' <<<"$log" || true)"
  [ -n "$line" ] || line="$(grep -m1 -iE 'error' <<<"$log" || true)"
  [ -n "$line" ] || line="$(grep -m1 -v '^\s*$' <<<"$log" || true)"
  echo "${line//$src\//}"
}

# a/b/C.as -> a.b.C
class_of() {
  local f="${1%.as}"
  echo "${f//\//.}"
}

# Makes the recompiled copy of one movie in folder $2, or says why not.
recompile() {
  local movie="$1" work="$2" name="$3" log status
  mkdir -p "$work"
  if ! "$roundtrip_tarnel" tags "$movie" 2>/dev/null | grep -qE '\bDoABC\b'; then
    roundtrip_fail "$name" no-run "no ActionScript 3 in the movie (no DoABC record)"
    return
  fi
  # The copy is spliced from an uncompressed or zlib-compressed movie.
  local plain="$movie"
  if [ "$(head -c 3 "$movie")" = "ZWS" ]; then
    plain="$work/plain.swf"
    if ! log="$("$roundtrip_tarnel" save "$movie" "$plain" 2>&1)"; then
      roundtrip_fail "$name" no-run "cannot uncompress: $(head -n1 <<<"$log")"
      return
    fi
  fi
  # Only the compiled code goes into the copy, so the main class merely roots
  # the compile: the document class, or any class of a movie without one.
  local main
  main="$(node "$here/abc_movie.mjs" main "$plain" 2>/dev/null)" || main=""
  status=0
  log="$("$roundtrip_tarnel" export "$movie" "$work/out" --kind abc 2>&1)" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    roundtrip_fail "$name" no-compile "decompiler: $(grep -m1 -v '^\s*$' <<<"$log")"
    return
  fi
  local src="$work/out/actions" classes=() main_file=""
  while IFS= read -r f; do
    classes+=("$(class_of "$f")")
    [ "$(class_of "$f")" = "$main" ] && main_file="$f"
  done < <(cd "$src" 2>/dev/null && find . -name '*.as' | sed 's|^\./||' | LC_ALL=C sort)
  if [ ${#classes[@]} -eq 0 ]; then
    roundtrip_fail "$name" no-compile "decompiler: no class was written"
    return
  fi
  if [ -z "$main_file" ] && [ -n "$main" ]; then
    roundtrip_fail "$name" no-compile "the decompiled classes lack the document class $main"
    return
  fi
  [ -n "$main_file" ] || main_file="$(cd "$src" && find . -name '*.as' | sed 's|^\./||' | LC_ALL=C sort | head -n1)"
  local includes
  includes="$(IFS=,; echo "${classes[*]}")"
  status=0
  log="$("$here/compile.sh" "$roundtrip_build" "$src" "$main_file" "$work/compiled.swf" "$includes" 2>&1)" || status=$?
  if [ "$status" -eq 124 ]; then
    roundtrip_fail "$name" no-compile "the compiler did not finish in ${TARNEL_ROUNDTRIP_COMPILE_SECONDS:-300} s"
    return
  elif [ "$status" -ne 0 ]; then
    roundtrip_fail "$name" no-compile "$(first_error "$log" "$src")"
    return
  fi
  if ! log="$(node "$here/abc_movie.mjs" splice "$plain" "$work/compiled.swf" "$work/recompiled.swf" 2>&1)"; then
    roundtrip_fail "$name" no-run "${log#abc_movie: }"
    return
  fi
  roundtrip_add "$name" "$movie" "$work/recompiled.swf"
}

n=0
for movie in "${roundtrip_movies[@]}"; do
  n=$((n + 1))
  [ "$roundtrip_json" = 1 ] || [ ! -t 2 ] || echo "[$n/${#roundtrip_movies[@]}] compiling $movie" >&2
  if [ ! -f "$movie" ]; then
    roundtrip_fail "$movie" no-run "no such file"
    continue
  fi
  recompile "$(cd "$(dirname "$movie")" && pwd)/$(basename "$movie")" "$roundtrip_work/$n" "$movie"
done
roundtrip_end
