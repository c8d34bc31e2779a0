#!/usr/bin/env bash
# Installs what is missing, builds, makes the bundled demo movie and takes it apart.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
mkdir -p build/demo
build/make_demo build/demo/demo.swf
echo "== tarnel info build/demo/demo.swf"
build/cli/tarnel info build/demo/demo.swf
echo "== tarnel tags build/demo/demo.swf"
build/cli/tarnel tags build/demo/demo.swf
