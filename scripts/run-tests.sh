#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting, builds, and runs the whole test suite; then builds
# with clang, AddressSanitizer, UBSan and the fuzz targets, runs every test
# again there and each fuzz target for a short time; then runs the object-model
# tests under ThreadSanitizer.
# Between the first two, single-item SWF files of a corpus sample are played
# in a real player (tests/player). TARNEL_SKIP_SANITIZE=1 skips the sanitizer
# pass and the fuzzing, TARNEL_SKIP_PLAYER=1 the player check, TARNEL_SKIP_TSAN=1
# the ThreadSanitizer pass; TARNEL_FUZZ_SECONDS sets the time per fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh build
(cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)")
if [ "${TARNEL_SKIP_PLAYER:-0}" != "1" ]; then
  tests/player/run_player_check.sh build
fi
if [ "${TARNEL_SKIP_SANITIZE:-0}" != "1" ]; then
  # A folder configured with another compiler keeps it: start that one afresh.
  if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build-asan/CMakeCache.txt; then
    rm -rf build-asan
  fi
  # Only what runs there: the test programs (with what they need) and the fuzz targets.
  CC=clang CXX=clang++ scripts/build.sh build-asan -DTARNEL_SANITIZE=ON -DTARNEL_FUZZ=ON -DTARNEL_BENCHMARKS=OFF \
    -- test_programs
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd build-asan && ctest --output-on-failure --no-tests=error -j"$(nproc)")
  scripts/fuzz.sh "${TARNEL_FUZZ_SECONDS:-20}"
fi
if [ "${TARNEL_SKIP_TSAN:-0}" != "1" ]; then
  # Only the object-model tests: they are the ones with threads.
  scripts/build.sh build-tsan -DTARNEL_TSAN=ON -DTARNEL_BENCHMARKS=OFF -- com_tests
  (cd build-tsan/tests && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./com_tests)
fi
