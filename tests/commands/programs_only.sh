#!/usr/bin/env bash
# ./build.sh on a copy of the source tree: it builds the programs into
# build/bin without the tests and without GoogleTest (never looked for), and
# nothing else stands in build/bin.
set -u
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
tar -C "$src" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -C "$work" -xf - || fail "cannot copy the tree"
CMAKE_BUILD_PARALLEL_LEVEL=4 "$work/build.sh" >"$work/build.log" 2>&1 || { tail -20 "$work/build.log"; fail "build.sh failed"; }
cache="$work/build/CMakeCache.txt"
grep -qx 'VX_TESTS:BOOL=OFF' "$cache" || fail "the tests are built: $(grep '^VX_TESTS' "$cache")"
grep -qi '^GTest' "$cache" && fail "GoogleTest was looked for: $(grep -i '^GTest' "$cache" | head -1)"
[ "$(ls "$work/build/bin" | tr '\n' ' ')" = "bat2vx vxc vxi vxlk vxls vxrun10.lib " ] ||
  fail "build/bin holds: $(ls "$work/build/bin" | tr '\n' ' ')"
[ -e "$work/build/tests" ] && fail "build/tests was made"
echo PASS
