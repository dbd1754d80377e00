#!/usr/bin/env bash
# Builds the programs into build/bin (Release), without the tests and
# without GoogleTest; ./test.sh builds and runs the tests.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF >/dev/null
cmake --build build
