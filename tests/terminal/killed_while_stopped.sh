#!/usr/bin/env bash
# Ctrl-Z during INPUT or PAUSE, then kill (SIGTERM, SIGHUP) of the stopped
# job in an interactive shell: the program ends at once, without waiting
# for fg, and leaves the terminal in the mode the shell has given it. vxi
# and a compiled program.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'DEC [a]\nECHOLN typing\nINPUT [a]\nECHOLN never\n' > "$TERM_SCRATCH/input.vx"
printf 'ECHOLN waiting\nPAUSE 60\nECHOLN never\n' > "$TERM_SCRATCH/pause.vx"
for script in input pause; do
  (cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" $script.vx >/dev/null) || fail "cannot compile $script.vx"
done

# Ended: no such process, or one that only waits to be reaped (zombie).
state() { cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null; }
gone() { local s; s=$(state "$1"); [ -z "$s" ] || [ "$s" = Z ]; }
for run in "input TERM" "pause HUP" "input HUP" "pause TERM"; do
  read -r script signal <<<"$run"
  for program in "$bin/vxi $script.vx" "./$script.exe"; do
    term_shell
    rm -f "$TERM_SCRATCH/pid"
    term_keys "sh -c 'echo \$\$ >pid; exec $program'" Enter
    term_wait "ing"
    term_wait_mode -icanon
    term_keys C-z
    term_wait "Stopped"
    pid=$(cat "$TERM_SCRATCH/pid")
    term_keys "kill -$signal %1" Enter
    term_until "ended after kill -$signal ($program)" gone "$pid"
    term_shell_end 0
    term_screen | grep -q never && fail "$program went on after SIG$signal"
    term_stop
  done
done
echo PASS
