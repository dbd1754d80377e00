#!/usr/bin/env bash
# output_shown.sh WINDOWS_BIN WINE_RUN: in Wine's console, in a real
# terminal (tmux), what a compiled program printed is on the screen while
# the statements after it run long: "ECHOLN Working..." before a long loop,
# "ECHO Still working" (no line end) before an endless one; Ctrl-C then
# ends it (130).
set -u
bin=$(cd "$1" && pwd)
wine=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source "$(dirname "$0")/../terminal/lib.bash"
# A line printed, a long loop, text without a line end, an endless loop.
cp "$(dirname "$0")/../terminal/long_work.vx" "$TERM_SCRATCH/work.vx"
(cd "$TERM_SCRATCH" && VX_FAST=1 "$wine" "$bin/vxc.exe" work.vx >compile.out 2>&1) ||
  { cat "$TERM_SCRATCH/compile.out"; fail "vxc.exe could not compile work.vx"; }
term_start "'$wine' ./work.exe"
term_wait "Working, please wait..."
term_wait "Still working"
term_keys C-c
term_wait "EXIT=130"
echo PASS
