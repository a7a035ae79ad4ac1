#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the sample material need.
# Runs apt-get only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev libgl-dev libx11-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libfontconfig-dev
  espeak-ng sox ncompress poppler-utils desktop-file-utils xdotool
  fonts-liberation2 fonts-dejavu-core fonts-dseg
  pulseaudio xvfb xauth tint2 imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Packages are missing and this is not root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
