#!/usr/bin/env bash
# Random kills into sessions that write a container (thousands of SIGKILLs; not
# part of ctest). Builds the driver in a build folder that has the tests on.
#   tools/kestor-killrun.sh [KILLS] [SEED]     (KESTOR_BUILD: the build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KESTOR_BUILD:-build/kestor-killrun}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARNOK_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j 4 --target kestor_killrun
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$build/bin/kestor_killrun" "${1:-3000}" "${2:-1}"
