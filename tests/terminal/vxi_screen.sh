#!/usr/bin/env bash
# vxi in a real terminal: colours, cursor moves, CLS with a background, a key
# that ends a PAUSE (and stays queued for INPUT), INPUT typed with backspace.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
cat > "$TERM_SCRATCH/demo.vx" <<'VX'
CLS 1
TEXT 14
ECHOLN yellow on blue
YCUR 10
XCUR 30
TEXT 12
BACK 0
ECHO at 10,30
YCUR 20
XCUR 1
TEXT 7
PAUSE 30
ECHOLN after pause
DEC [a]
INPUT [a]
ECHO got [
ECHO [a]
ECHOLN ]
PAUSE
VX
term_start "$bin/vxi demo.vx"
term_wait "at 10,30"

# The banner was cleared away by CLS 1; row 1 is yellow (bright) on blue.
[ "$(term_row 1)" = "yellow on blue" ] || fail "row 1: $(term_row 1)"
term_screen_colors | sed -n 1p | grep -q $'\e\[93m\e\[44myellow on blue' || fail "row 1 not yellow on blue"
[ "$(term_row 10)" = "$(printf '%29s' '')at 10,30" ] || fail "row 10: $(term_row 10)"
term_screen_colors | sed -n 10p | grep -q $'\e\[91m\e\[40mat 10,30' || fail "row 10 not light red on black"

# A key ends PAUSE 30 long before its time and stays queued for INPUT.
term_keys x
term_wait "after pause"
term_keys a b BSpace c Enter
term_wait "got [xac]"
[ "$(term_row 21)" = "xac" ] || fail "INPUT echo: $(term_row 21)"
term_keys q
term_expect_end 0
echo PASS
