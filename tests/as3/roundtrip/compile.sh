#!/usr/bin/env bash
# Compiles ActionScript 3 with Royale's mxmlc against our declaration-only
# stubs of the player's classes (stubs/, compiled once into a library that is
# kept out of the movie, so the movie runs on the player's own classes).
#
#   compile.sh BUILD_DIR SRC MAIN OUT [CLASSES]
#
# SRC is the source path, MAIN the main file under it (the document class),
# CLASSES a comma-separated list of further classes to link. The stubs
# declare the classes, their hierarchy and the members classes override, not
# every member: the code is compiled in the compiler's standard mode (not
# strict), where an instance member the stubs leave out is looked up at run
# time. A static one is not: the compiler names it in the class's package,
# and the player does not find it (Error #1081). So each stub declares the
# static names the corpus movies read (`public static var NAME:*;`, the value
# is the player's); a movie that reads another needs it added.
# Exit status 0: done; 77: a tool is missing (the reason on stdout); 124:
# the compiler took longer than TARNEL_ROUNDTRIP_COMPILE_SECONDS (default
# 300); otherwise the compiler's errors on stderr.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ $# -eq 4 ] || [ $# -eq 5 ] || { echo "usage: $0 BUILD_DIR SRC MAIN OUT [CLASSES]" >&2; exit 2; }
build="$1" src="$2" main="$3" out="$4" classes="${5:-}"

command -v java >/dev/null 2>&1 || { echo "java is not installed (scripts/install-deps.sh)"; exit 77; }
status=0
royale_home="$("$here/../make_fixtures.sh" royale-home)" || status=$?
[ "$status" -eq 0 ] || { echo "$royale_home"; exit "$status"; }
java_run=(java -Xmx512m -XX:TieredStopAtLevel=1 -Droyalelib="$royale_home/frameworks")

# The errors without the compiler's own stack frames of internal errors.
show_log() { grep -v $'^\tat ' <<<"$1" >&2; }

stubs_swc="$build/tests/as3-roundtrip/player-stubs.swc"
mkdir -p "$(dirname "$stubs_swc")"
exec 6>"$stubs_swc.lock"
flock 6
if [ ! -s "$stubs_swc" ] || [ -n "$(find "$here/stubs" "$0" -newer "$stubs_swc" -print -quit)" ]; then
  # No library of the compiler's own configuration: the stubs are the only definitions.
  if ! log="$("${java_run[@]}" -jar "$royale_home/js/lib/compc.jar" --targets=SWF -library-path= \
      -external-library-path= -source-path="$here/stubs" -include-sources="$here/stubs" \
      -output="$stubs_swc.tmp" 2>&1)" || [ ! -s "$stubs_swc.tmp" ]; then
    show_log "$log"
    echo "the player stubs do not compile" >&2
    exit 1
  fi
  mv "$stubs_swc.tmp" "$stubs_swc"
fi
exec 6>&-

args=(--targets=SWF -compress=false -strict=false -library-path= -external-library-path="$stubs_swc"
      -compiler.show-actionscript-warnings=false -source-path="$src" -output="$out.tmp")
[ -n "$classes" ] && args+=(-includes="$classes")
status=0
log="$(timeout "${TARNEL_ROUNDTRIP_COMPILE_SECONDS:-300}" "${java_run[@]}" -jar "$royale_home/js/lib/mxmlc.jar" \
    "${args[@]}" "$src/$main" 2>&1)" || status=$?
if [ "$status" -ne 0 ] || [ ! -s "$out.tmp" ]; then
  rm -f "$out.tmp"
  [ "$status" -eq 124 ] && exit 124
  show_log "$log"
  exit 1
fi
mv "$out.tmp" "$out"
