#!/usr/bin/env bash
# SIGPIPE (a reader gone) ends a program as SIGTERM does: the terminal gets
# its own colours and mode back, the shell's next line starts on a line of
# its own, and the status is the one a shell expects (141). Sent while the
# program waits in PAUSE or INPUT in colour; vxi and a compiled program.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'TEXT 12\nECHOLN waiting in red\nECHO red:\nPAUSE 60\n' > "$TERM_SCRATCH/pause.vx"
printf 'DEC [a]\nTEXT 12\nECHOLN typing in red\nECHO red:\nINPUT [a]\n' > "$TERM_SCRATCH/input.vx"
for script in pause input; do
  (cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" $script.vx >/dev/null) || fail "cannot compile $script.vx"
done
for script in pause input; do
  for program in "$bin/vxi $script.vx" "./$script.exe"; do
    rm -f "$TERM_SCRATCH/pid"
    term_start "sh -c 'echo \$\$ >pid; exec $program'"
    term_wait "in red"
    term_wait_key_mode
    kill -PIPE "$(cat "$TERM_SCRATCH/pid")"
    term_expect_end 141
    # The status line is the shell's: on a line of its own, in the
    # terminal's own colours.
    term_screen | grep -qx 'EXIT=141' || fail "$program: the status did not start a line of its own"
    term_screen_colors | grep 'EXIT=141' | grep -q $'\e\[9[0-7]m\|\e\[3[0-7]m' &&
      fail "$program: the terminal was left in colour"
    term_stop
  done
done
echo PASS
