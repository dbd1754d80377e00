#!/usr/bin/env bash
# Builds everything and runs every test twice: in the Release build, then in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer; build.sh's
# own test (a whole build of a copy of the tree) and the playground page's
# tests run once, after the Release build's; then the Windows build under
# Wine (tests/windows/run.sh).
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-deps.sh --test
jobs=${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}  # VX_JOBS: jobs at most

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
# ./build.sh on a copy of the tree: the programs alone, without GoogleTest.
tests/commands/programs_only.sh .
# The playground page in headless Chromium, against the native programs.
tests/web/run.sh build/bin

# A sanitizer report makes the program exit with a status no test expects.
export ASAN_OPTIONS=exitcode=99:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=exitcode=98:print_stacktrace=1:halt_on_error=1
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_TESTS=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
fuzz/run 5  # each fuzz target over its seeds and regression inputs, then 5 s more
unset ASAN_OPTIONS UBSAN_OPTIONS
VX_JOBS=$jobs tests/windows/run.sh
