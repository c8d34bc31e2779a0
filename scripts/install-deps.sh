#!/usr/bin/env bash
# Installs the Debian packages the project needs: scripts/install-deps.sh
# for building and testing, scripts/install-deps.sh build for building only
# (what CMake looks for; no player, browser or compilers of the test oracles).
# Quiet and quick when everything is already present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  zlib1g-dev libpng-dev libjpeg62-turbo-dev liblzma-dev libgif-dev
  libcli11-dev nlohmann-json3-dev libsqlite3-dev libssl-dev
  python3-dev pybind11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-dev libavcodec-dev libcairo2-dev
  qt6-base-dev qt6-webengine-dev qt6-multimedia-dev
)
if [ "${1:-}" != "build" ]; then
  PACKAGES+=(librsvg2-bin ffmpeg chromium haxe openjdk-17-jre-headless clang clang-format xvfb xauth xdotool)
  # The cluster path of the collection scan is tested on a local Dask cluster.
  PACKAGES+=(python3-dask python3-distributed)
  # The player check runs a small node project, and the rebuild tests replay
  # their scripts under node and fetch the types-for-adobe typings with npm
  # into the build folder; the machine's own node serves when there is one.
  if ! command -v npm >/dev/null 2>&1; then
    PACKAGES+=(nodejs npm)
  fi
fi
if [ -n "${TARNEL_EXTRA_PACKAGES:-}" ]; then
  # shellcheck disable=SC2206
  PACKAGES+=(${TARNEL_EXTRA_PACKAGES})
fi

# The desktop program's web player: self-hosted Ruffle, pinned in
# frontend/player/package.json, fetched into its ignored node_modules.
install_player() {
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/frontend/player"
  [ -f "$dir/node_modules/@ruffle-rs/ruffle/ruffle.js" ] && return 0
  command -v npm >/dev/null 2>&1 || return 0
  (cd "$dir" && npm install --no-audit --no-fund --ignore-scripts --no-package-lock >/dev/null) ||
    echo "warning: the web player could not be installed; pelgrave shows no movie" >&2
}

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  install_player
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_player
