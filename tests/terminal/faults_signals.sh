#!/usr/bin/env bash
# SIGTERM (kill -TERM), SIGINT (Ctrl-C) and SIGQUIT (Ctrl-\) while a program
# waits in PAUSE or INPUT in a real terminal: the program ends at once with
# status 143, 130 or 131, nothing after the wait runs, and the terminal is
# back in canonical mode with echo. Each signal comes only once the terminal was seen switched to key
# mode, so that the test proves the mode was given back. vxi and a program
# compiled with vxc and vxlk; Ctrl-C in vxi is vxi_interrupt.sh's.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'ECHOLN waiting\nPAUSE 60\nECHOLN never\nEND\n' > "$TERM_SCRATCH/pause.vx"
printf 'DEC [a]\nECHOLN typing\nINPUT [a]\nECHOLN never\nEND\n' > "$TERM_SCRATCH/input.vx"
for script in pause input; do
  (cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" $script.vx >/dev/null) || fail "cannot compile $script.vx"
done

# run PROGRAM SIGNAL STATUS: the program (its pid in a file) waits, gets the
# signal, must end with STATUS.
run() {
  rm -f "$TERM_SCRATCH/pid"
  term_start "sh -c 'echo \$\$ >pid; exec $1'"
  term_wait "ing"
  term_wait_key_mode
  case $2 in
    INT) term_keys C-c ;;
    QUIT) term_keys 'C-\' ;;
    *) kill -TERM "$(cat "$TERM_SCRATCH/pid")" ;;
  esac
  term_expect_end "$3"
  term_screen | grep -q never && fail "$1 went on after SIG$2"
  term_stop
}

for script in pause input; do
  run "$bin/vxi $script.vx" TERM 143
  run "./$script.exe" TERM 143
  run "./$script.exe" INT 130
  run "$bin/vxi $script.vx" QUIT 131
  run "./$script.exe" QUIT 131
done
echo PASS
