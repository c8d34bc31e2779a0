#!/usr/bin/env bash
# Installs what is missing, builds the programs and the demo generator only
# (in build/, with the flags of the tests, so scripts/run-tests.sh goes on
# from there), makes the bundled demo movie and takes it apart.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
scripts/build.sh build -- tarnel make_demo pelgrave
out=build/demo
rm -rf "$out"
mkdir -p "$out"
build/make_demo "$out/demo.swf"
tarnel=build/cli/tarnel
run() { echo; echo "== tarnel $*"; "$tarnel" "$@"; }
run --version
run info "$out/demo.swf"
run tags "$out/demo.swf"
run list "$out/demo.swf"
run frames "$out/demo.swf"
run shapes "$out/demo.swf" "$out/shapes"
run export "$out/demo.swf" "$out/export"
run scripts "$out/demo.swf"
run swf "$out/demo.swf" sprite 0 "$out/sprite.swf"
run render "$out/demo.swf" --frame 1 "$out/frame1.png"
run convert "$out/demo.swf" "$out/demo.exe"
run save "$out/demo.exe" "$out/saved.swf"
echo
echo "Files written under $out:"
find "$out" -type f | sort
if [ -x build/frontend/pelgrave ]; then
  echo
  echo "Desktop program: build/frontend/pelgrave $out/demo.swf"
fi
