#!/usr/bin/env bash
# Configures and builds Picjester into ./build (the program lands in build/picjester/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
