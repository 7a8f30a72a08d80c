#!/usr/bin/env bash
# Installs what is missing, builds the program and its tools (no tests), and starts Picjester.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
scripts/build.sh program
exec build/picjester/picjester "$@"
