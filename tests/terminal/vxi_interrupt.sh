#!/usr/bin/env bash
# Ctrl-C during a wait ends vxi with status 130 and gives the terminal back,
# in PAUSE and in INPUT.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'ECHOLN waiting\nPAUSE 60\nECHOLN never\n' > "$TERM_SCRATCH/pause.vx"
printf 'DEC [a]\nECHOLN typing\nINPUT [a]\nECHOLN never\n' > "$TERM_SCRATCH/input.vx"
for script in pause.vx input.vx; do
  term_start "$bin/vxi $script"
  term_wait "ing"
  term_wait_key_mode
  term_keys a C-c
  term_expect_end 130
  term_screen | grep -q never && fail "$script went on after Ctrl-C"
  term_stop
done
echo PASS
