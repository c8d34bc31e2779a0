#!/usr/bin/env bash
# Compiles the ActionScript 3 oracle fixtures with real compilers, at test time,
# into a folder of the build tree (the SWF files are never committed).
#
#   make_fixtures.sh haxe OUT            OUT/haxe/plain.swf and OUT/haxe/debug.swf
#   make_fixtures.sh royale OUT          OUT/royale/fixtures.swf
#   make_fixtures.sh mxmlc SRC MAIN OUT  compiles SRC/MAIN (with SRC as source
#                                        path) into the SWF file OUT
#   make_fixtures.sh mxmlc-debug SRC MAIN OUT  the same as a debug build (the
#                                        movie keeps the names of locals)
#   make_fixtures.sh royale-home         installs Royale when missing and prints
#                                        its folder (for other scripts)
#
# Exit status 0: done (or already up to date); 77: a tool is missing or cannot
# be installed, the reason on stdout (the tests skip, or fail when
# TARNEL_AS3_ORACLES=required); anything else: the compiler failed, its output
# on stderr.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
fixtures="$here/fixtures"
royale_dir="$here/royale"
royale_version="$(sed -n 's/.*"@apache-royale\/royale-js": *"\([^"]*\)".*/\1/p' "$royale_dir/package.json")"
royale_home="$royale_dir/node_modules/@apache-royale/royale-js/royale-asjs"
mxmlc_jar="$royale_home/js/lib/mxmlc.jar"
core_swc="$royale_home/frameworks/libs/player/11.7/playerglobal.swc"

missing() { echo "$1"; exit 77; }

# Whether OUT exists and nothing under the sources (nor this script) is newer.
up_to_date() {
  local out="$1"; shift
  [ -s "$out" ] || return 1
  [ -z "$(find "$@" "$0" -newer "$out" -print -quit)" ]
}

make_haxe() {
  local out="$1/haxe"
  command -v haxe >/dev/null 2>&1 || missing "haxe is not installed (scripts/install-deps.sh installs it)"
  mkdir -p "$out"
  exec 9>"$out/.lock"
  flock 9
  if up_to_date "$out/debug.swf" "$fixtures/haxe" && up_to_date "$out/plain.swf" "$fixtures/haxe"; then
    return 0
  fi
  # Each build writes a temporary file first so that a reader never sees half a movie.
  (cd "$fixtures/haxe" && haxe -cp . -main Main -swf "$out/plain.swf.tmp" && mv "$out/plain.swf.tmp" "$out/plain.swf")
  (cd "$fixtures/haxe" && haxe -cp . -main Main -debug -swf "$out/debug.swf.tmp" && mv "$out/debug.swf.tmp" "$out/debug.swf")
}

# Installs the pinned Royale package into tests/as3/royale/node_modules once.
ensure_royale() {
  command -v java >/dev/null 2>&1 || missing "java is not installed (scripts/install-deps.sh installs openjdk-17-jre-headless)"
  local installed="$royale_dir/node_modules/@apache-royale/royale-js/package.json"
  if [ -f "$mxmlc_jar" ] && [ -f "$core_swc" ] && grep -q "\"version\": *\"$royale_version\"" "$installed" 2>/dev/null; then
    return 0
  fi
  command -v npm >/dev/null 2>&1 || missing "npm is not installed (scripts/install-deps.sh installs it)"
  exec 8<"$royale_dir/package.json"
  flock 8
  if [ ! -f "$mxmlc_jar" ] || ! grep -q "\"version\": *\"$royale_version\"" "$installed" 2>/dev/null; then
    local log
    if ! log="$(cd "$royale_dir" && npm ci --no-audit --no-fund --ignore-scripts 2>&1)"; then
      missing "npm could not install @apache-royale/royale-js $royale_version: $(echo "$log" | tail -n 3)"
    fi
  fi
  [ -f "$mxmlc_jar" ] && [ -f "$core_swc" ] || missing "the Royale package has no $mxmlc_jar or $core_swc"
}

# mxmlc SRC MAIN OUT [debug]: one JVM run; the classes MAIN reaches are compiled with it.
run_mxmlc() {
  local src="$1" main="$2" out="$3" log
  local debug=()
  [ "${4:-}" = debug ] && debug=(-debug=true)
  # Quick start-up matters more than peak speed for one short compile.
  if ! log="$(java -Xmx384m -XX:TieredStopAtLevel=1 -Droyalelib="$royale_home/frameworks" -jar "$mxmlc_jar" \
      --targets=SWF -compress=false ${debug[@]+"${debug[@]}"} -external-library-path="$core_swc" \
      -source-path="$src" -output="$out.tmp" "$src/$main" 2>&1)"; then
    # The errors without the compiler's own stack frames of internal errors.
    echo "$log" | grep -v $'^\tat ' >&2
    rm -f "$out.tmp"
    return 1
  fi
  [ -s "$out.tmp" ] || { echo "$log" >&2; return 1; }
  mv "$out.tmp" "$out"
}

make_royale() {
  local out="$1/royale"
  ensure_royale
  mkdir -p "$out"
  exec 9>"$out/.lock"
  flock 9
  up_to_date "$out/fixtures.swf" "$fixtures/as3" && return 0
  run_mxmlc "$fixtures/as3" Main.as "$out/fixtures.swf"
}

case "${1:-}" in
  haxe) [ $# -eq 2 ] || exit 2; make_haxe "$2" ;;
  royale) [ $# -eq 2 ] || exit 2; make_royale "$2" ;;
  mxmlc) [ $# -eq 4 ] || exit 2; ensure_royale; run_mxmlc "$2" "$3" "$4" ;;
  mxmlc-debug) [ $# -eq 4 ] || exit 2; ensure_royale; run_mxmlc "$2" "$3" "$4" debug ;;
  royale-home) [ $# -eq 1 ] || exit 2; ensure_royale; echo "$royale_home" ;;
  *) echo "usage: $0 haxe OUT | royale OUT | mxmlc[-debug] SRC MAIN OUT | royale-home" >&2; exit 2 ;;
esac
