#!/usr/bin/env bash
# Plays single-item SWF files made from a sample of corpus items (every kind)
# in Ruffle inside headless Chromium: each must load without a player error,
# and items with a visible form must draw something besides the background.
# Run after the build and ctest: tests/player/run_player_check.sh [BUILD_DIR]
# (default build/). TARNEL_PLAYER_PER_KIND sets the sample size per kind;
# TARNEL_PLAYER_OUT keeps the files (and screenshots of failures) there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
corpus="${TARNEL_CORPUS:-$root/../shared/corpus}"
tarnel="$build/cli/tarnel"
if [ ! -d "$corpus" ]; then
  echo "player check: skipped, the corpus is not present"
  exit 0
fi
[ -x "$tarnel" ] || { echo "player check: $tarnel is not built" >&2; exit 1; }
[ -x /usr/bin/chromium ] || { echo "player check: /usr/bin/chromium is missing (scripts/install-deps.sh)" >&2; exit 1; }
cd "$here"
if [ ! -d node_modules/@ruffle-rs/ruffle ] || [ ! -d node_modules/playwright-core ]; then
  npm ci --no-audit --no-fund --ignore-scripts
fi
if [ -n "${TARNEL_PLAYER_OUT:-}" ]; then
  out="$TARNEL_PLAYER_OUT"
  mkdir -p "$out"
else
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi
node player_check.mjs --tarnel "$tarnel" --corpus "$corpus" --out "$out" --per-kind "${TARNEL_PLAYER_PER_KIND:-5}"
