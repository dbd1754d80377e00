#!/usr/bin/env bash
# Keys without a character code (arrows, function keys) are one key each: a
# PAUSE consumes the whole key and nothing of it reaches a following INPUT.
# With NO_COLOR set the screen gets no colour sequences.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
cat > "$TERM_SCRATCH/keys.vx" <<'VX'
TEXT 14
ECHOLN press
PAUSE
PAUSE
DEC [a]
INPUT [a]
ECHO got [
ECHO [a]
ECHOLN ]
VX
term_start "NO_COLOR=1 $bin/vxi keys.vx"
term_wait "press"
term_wait_key_mode
term_keys Up
term_keys F5
term_keys o k Enter
term_wait "got [ok]"
term_expect_end 0
term_screen_colors | grep -q $'\e\[9[0-7]m\|\e\[3[0-7]m' && fail "colour sequences despite NO_COLOR"
echo PASS
