#!/usr/bin/env bash
# console.sh WINDOWS_BIN WINE_RUN: a program compiled by the Windows vxc.exe
# runs in Wine's console, in a real terminal (tmux): colours and cursor
# moves drawn with virtual terminal sequences, a PAUSE that an arrow key
# ends (the key not echoed), the terminal given back at the end.
set -u
bin=$(cd "$1" && pwd)
wine=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
source "$(dirname "$0")/../terminal/lib.bash"
cat >"$TERM_SCRATCH/prog.vx" <<'SCRIPT'
TEXT 14
BACK 1
ECHOLN yellow on blue
BACK 0
YCUR 10
XCUR 30
TEXT 12
ECHO at 10,30
YCUR 20
XCUR 1
TEXT 7
ECHOLN press a key
PAUSE
ECHOLN key taken
YCUR 22
XCUR 5
ECHO end
SCRIPT
(cd "$TERM_SCRATCH" && VX_FAST=1 "$wine" "$bin/vxc.exe" prog.vx >compile.out 2>&1) ||
  { cat "$TERM_SCRATCH/compile.out"; fail "vxc.exe could not compile prog.vx"; }
term_start "'$wine' ./prog.exe"
term_wait "press a key"

# The program's first line stands where the terminal's cursor was: row 1.
[ "$(term_row 1)" = "yellow on blue" ] || fail "row 1: $(term_row 1)"
term_screen_colors | sed -n 1p | grep -q $'\e\[93m\e\[44myellow on blue' || fail "row 1 not yellow on blue"
[ "$(term_row 10)" = "$(printf '%29s' '')at 10,30" ] || fail "row 10: $(term_row 10)"
term_screen_colors | sed -n 10p | grep -q $'\e\[91m\e\[40mat 10,30' || fail "row 10 not light red on black"
[ "$(term_row 20)" = "press a key" ] || fail "row 20: $(term_row 20)"
cursor_at() { [ "$(tmux -L "$TERM_SOCKET" display -p -t vx '#{cursor_y} #{cursor_x}')" = "$1" ]; }
term_until "put the cursor at row 21, column 1 for PAUSE" cursor_at "20 0"

# PAUSE waits for a key without limit: an arrow key (NUL and its scan code
# for the program) ends it and is not echoed.
term_keys Up
term_wait "key taken"
[ "$(term_row 20)" = "press a key" ] || fail "row 20 after the key: $(term_row 20)"
[ "$(term_row 21)" = "key taken" ] || fail "row 21: $(term_row 21)"
[ "$(term_row 22)" = "    endEXIT=0" ] || fail "row 22: $(term_row 22)"
term_expect_end 0
echo PASS
