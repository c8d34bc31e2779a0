#!/usr/bin/env bash
# Configures and builds: scripts/build.sh [DIR] [CMAKE OPTION...] [-- TARGET...]
# DIR defaults to build/. Every build is configured with -Werror, the flags CI
# uses, so the demo, the tests and a plain build share one folder without
# rebuilding; ccache is used when it is installed. With targets, only those
# (and what they need) are built.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"; shift || true
options=()
while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
targets=()
for t in "$@"; do targets+=(--target "$t"); done
if command -v ccache >/dev/null 2>&1; then
  # The test programs use a precompiled header; ccache caches those only when told to.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNEL_WERROR=ON ${options[@]+"${options[@]}"} >/dev/null
cmake --build "$dir" -j"$(nproc)" ${targets[@]+"${targets[@]}"}
