#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test.
# Quiet and quick when everything is already present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  zlib1g-dev libpng-dev libjpeg62-turbo-dev liblzma-dev libgif-dev
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-dev librsvg2-bin
  ffmpeg libavcodec-dev
  chromium
  haxe openjdk-17-jre-headless
)
# The player check runs a small node project, and the rebuild tests replay
# their scripts under node and fetch the types-for-adobe typings with npm
# into the build folder; the machine's own node serves when there is one.
if ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi
if [ -n "${TARNEL_EXTRA_PACKAGES:-}" ]; then
  # shellcheck disable=SC2206
  PACKAGES+=(${TARNEL_EXTRA_PACKAGES})
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
