#!/usr/bin/env bash
# Builds the sanitizer configuration and runs every test; then builds the plain
# release configuration once, tests and benchmarks included, so a build without
# the sanitizers can never break unseen.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DZARNOK_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A null audio sink so the sound tests can play through a real device.
source tools/audio.sh
start_null_sink
trap stop_null_sink EXIT

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

plain=build/plain
cmake -S . -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNOK_TESTS=ON -DZARNOK_BENCH=ON
cmake --build "$plain" -j "$(nproc)"
echo "Plain release build: built."
