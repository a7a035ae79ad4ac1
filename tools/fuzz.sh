#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs one for a bounded time.
#   tools/fuzz.sh TARGET SECONDS    (TARGET is a fuzz/*_fuzz.cpp name without .cpp)
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: tools/fuzz.sh TARGET SECONDS}
seconds=${2:-60}
bash tools/deps.sh
build=${FUZZ_BUILD:-build/fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFUZZ=ON -DSANITIZE=ON -DZARNOK_TESTS=OFF -DZARNOK_BENCH=OFF >/dev/null
cmake --build "$build" --target "$target"
corpus=$build/corpus/$target
mkdir -p "$corpus"
seeds=fuzz/seeds/$target
dirs=("$corpus")
[ -d "$seeds" ] && dirs+=("$seeds")
"$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dirs[@]}"
