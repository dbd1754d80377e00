#!/usr/bin/env bash
# INPUT typed in a terminal while stdout is a pipe (vxi menu.vx | tee log):
# the transcript gets the line as edited (1, backspace, 2 gives 2), and the
# terminal shows it once. vxi and a compiled program. After Ctrl-C while
# typing, the shell's prompt starts on a line of its own.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'DEC [c]\nECHO Your choice:\nECHO.\nINPUT [c]\nECHO got [\nECHO [c]\nECHOLN ]\nEND\n' > "$TERM_SCRATCH/ask.vx"
(cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" ask.vx >/dev/null) || fail "cannot compile ask.vx"
for program in "$bin/vxi ask.vx" ./ask.exe; do
  rm -f "$TERM_SCRATCH/log"
  term_start "$program | tee log"
  term_wait "Your choice:"
  term_wait_mode -icanon
  term_keys 1
  term_wait "Your choice: 1"
  term_keys BSpace 2 Enter
  term_wait "got [2]"
  term_expect_end 0
  grep -qx 'Your choice: 2' "$TERM_SCRATCH/log" || fail "transcript: $(grep choice "$TERM_SCRATCH/log" | cat -A)"
  [ "$(term_screen | grep -c 'Your choice: 2$')" = 1 ] || fail "the answer is not shown once"
  term_stop
done

# Ctrl-C while typing: the shell's prompt starts on a line of its own. (tee
# ignores the interrupt: the window's shell would end with a tee it ends.)
term_start "$bin/vxi ask.vx | tee -i log"
term_wait "Your choice:"
term_wait_mode -icanon
term_keys 1
term_wait "Your choice: 1"
term_keys C-c
term_expect_end 0
term_screen | grep -q '^EXIT=0' || fail "the status does not start a line of its own"
echo PASS
