#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then builds
# with AddressSanitizer and UBSan and runs every test again there.
# Between the two, single-item SWF files of a corpus sample are played in a
# real player (tests/player). TARNEL_SKIP_SANITIZE=1 skips the sanitizer pass,
# TARNEL_SKIP_PLAYER=1 the player check.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DTARNEL_WERROR=ON
(cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)")
if [ "${TARNEL_SKIP_PLAYER:-0}" != "1" ]; then
  tests/player/run_player_check.sh build
fi
if [ "${TARNEL_SKIP_SANITIZE:-0}" != "1" ]; then
  scripts/build.sh build-asan -DTARNEL_SANITIZE=ON -DTARNEL_BENCHMARKS=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure --no-tests=error -j"$(nproc)")
fi
