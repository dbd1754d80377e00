#!/usr/bin/env bash
# Ctrl-C or Ctrl-\ while a SHELL command runs: the command ends through the
# signal, and so does the program (status 130 or 131, the terminal given
# back), as sh does; a loop over SHELL lines can be stopped from the
# keyboard. vxi and a compiled program. The key comes once the command is
# seen running.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'ECHOLN looping\n%%again\nSHELL touch running; sleep 5\nSHELL rm -f running\nGOTO again\n' > "$TERM_SCRATCH/loop.vx"
(cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" loop.vx >/dev/null) || fail "cannot compile loop.vx"

for program in "$bin/vxi loop.vx" ./loop.exe; do
  for key in C-c 'C-\'; do
    status=130
    [ "$key" = C-c ] || status=131
    rm -f "$TERM_SCRATCH/running"
    term_start "$program"
    term_wait looping
    term_wait_file running
    term_keys "$key"
    term_expect_end "$status"
    term_stop
  done
done
echo PASS
