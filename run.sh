#!/usr/bin/env bash
# Builds the release configuration, lays out the program folder and starts the system.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNOK_TESTS=OFF -DZARNOK_BENCH=ON
cmake --build "$build" -j "$(nproc)"

program=build/program
if cmake --build "$build" --target program_folder 2>/dev/null; then
  for exe in Zarnok Brivel; do
    if [ -x "$program/$exe" ]; then
      echo "Starting $program/$exe"
      exec "$program/$exe" "$@"
    fi
  done
fi
echo "Built $build; no program to start yet."
