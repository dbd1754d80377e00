#!/usr/bin/env bash
# What a statement printed is on the screen while the statements after it
# run long: a line at its end, text without a line end within moments. A
# program that computes for ever after "ECHOLN Working..." shows the line at
# once; after "ECHO Still" the text comes too, without a line end. vxi and a
# compiled program; Ctrl-C then ends it as ever (130, the terminal back).
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
# A line printed, a long loop, text without a line end, an endless loop.
cp "$(dirname "$0")/long_work.vx" "$TERM_SCRATCH/work.vx"
(cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" work.vx >/dev/null) || fail "cannot compile work.vx"
for program in "$bin/vxi work.vx" ./work.exe; do
  term_start "$program"
  term_wait "Working, please wait..."
  term_wait "Still working"
  term_keys C-c
  term_expect_end 130
  term_stop
done
echo PASS
