#!/usr/bin/env bash
# Configures and builds Picjester into ./build (the program lands in build/picjester/).
# Usage: scripts/build.sh [all|program]
#   all      the program, its tools, the tests and the benchmarks (the default)
#   program  only the program, its tools and the folders they read; needs no
#            test libraries
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
launcher=()
# A compiler cache, when the machine has one, keeps rebuilds in several checkouts short.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$PWD")}"
fi
case "$what" in
  all)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
          -DPICJESTER_BUILD_TESTS=ON -DPICJESTER_BUILD_BENCH=ON >/dev/null
    cmake --build build -j2 ;;
  program)
    # A build folder that already has the tests keeps them configured (the
    # test libraries are installed then); a new one is made without them.
    suite=()
    [ -f build/CMakeCache.txt ] || suite=(-DPICJESTER_BUILD_TESTS=OFF -DPICJESTER_BUILD_BENCH=OFF)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${suite[@]}" >/dev/null
    cmake --build build -j2 --target pj_program ;;
  *) echo "usage: scripts/build.sh [all|program]" >&2; exit 2 ;;
esac
