#!/usr/bin/env bash
# Ctrl-Z during INPUT and PAUSE, then fg, in an interactive shell: the
# program gets its key mode back (a single key ends the PAUSE), the line
# typed before the stop is kept and shown again, and nothing is drawn over
# the shell's "Stopped" line: what the program prints next stands below it.
# vxi and a compiled program.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
cat > "$TERM_SCRATCH/stop.vx" <<'VX'
DEC [a]
ECHO Name:
INPUT [a]
ECHO got [
ECHO [a]
ECHOLN ]
ECHOLN press a key
PAUSE
ECHOLN after the key
END
VX
(cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" stop.vx >/dev/null) || fail "cannot compile stop.vx"

# The row (from 1) of the last screen line that holds the text.
last_row() { term_screen | grep -nF -- "$1" | tail -1 | cut -d: -f1; }

for program in "$bin/vxi stop.vx" ./stop.exe; do
  term_shell
  term_keys "$program" Enter
  term_wait "Name:"
  term_wait_mode -icanon
  term_keys a b
  term_wait "Name:ab"
  term_keys C-z
  term_wait "Stopped"
  stopped=$(last_row Stopped)
  term_keys fg Enter
  term_wait_mode -icanon
  term_keys c Enter
  term_wait "got [abc]"
  [ "$(last_row 'got [abc]')" -gt "$stopped" ] || fail "the output went back above the Stopped line"
  [ "$(last_row 'abc')" -gt "$stopped" ] || fail "the line typed so far was not shown again"

  term_wait "press a key"
  term_wait_mode -icanon
  term_keys C-z
  term_wait_mode icanon
  for _ in $(seq 1 100); do [ "$(last_row Stopped)" -gt "$stopped" ] && break; sleep 0.1; done
  stopped=$(last_row Stopped)
  term_keys fg Enter
  term_wait_mode -icanon
  term_keys x
  term_wait "after the key"
  [ "$(last_row 'after the key')" -gt "$stopped" ] || fail "the output went back above the Stopped line"
  term_shell_end 0
  term_stop
done
echo PASS
