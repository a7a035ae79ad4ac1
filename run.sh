#!/usr/bin/env bash
# Builds the release configuration, lays out the program folder and starts the system.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNOK_TESTS=OFF -DZARNOK_BENCH=ON \
  -DZARNOK_PROGRAM_DIR="$PWD/build/program" -DZARNOK_MEDIA_DIR="$PWD/build/media"
cmake --build "$build" -j "$(nproc)"
cmake --build "$build" --target program_folder

program=build/program
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Built $program; the programs need a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)." >&2
  exit 1
fi
for exe in Zarnok Brivel; do
  if [ -x "$program/$exe" ]; then
    echo "Starting $program/$exe"
    exec "$program/$exe" "$@"
  fi
done
echo "Built $build; no program to start yet."
