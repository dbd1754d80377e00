#!/usr/bin/env bash
# A compiled program in a real terminal: no banner and no clearing of its
# own, colours, cursor moves, a PAUSE ended by a key (not echoed), BEEP.
set -u
bin=$(cd "$1" && pwd)
tools=$(cd "${2:-$1}" && pwd)
source "$(dirname "$0")/lib.bash"
cat > "$TERM_SCRATCH/prog.txt" <<'LISTING'
TEXT|14
BACK|1
ECHOLN| yellow on blue
BACK|0
YCUR|10
XCUR|30
TEXT|12
ECHO| at 10,30
YCUR|20
XCUR|1
TEXT|7
ECHOLN| press a key
PAUSE|
BEEP|
ECHOLN| key taken
LISTING
cp "$bin/vxrun10.lib" "$TERM_SCRATCH/prog.exe" &&
  "$tools/vx_make_code" <"$TERM_SCRATCH/prog.txt" >>"$TERM_SCRATCH/prog.exe" || fail "cannot link prog.exe"
term_start "./prog.exe"
term_wait "press a key"

# The program's first line stands where the terminal's cursor was: row 1.
[ "$(term_row 1)" = "yellow on blue" ] || fail "row 1: $(term_row 1)"
term_screen_colors | sed -n 1p | grep -q $'\e\[93m\e\[44myellow on blue' || fail "row 1 not yellow on blue"
[ "$(term_row 10)" = "$(printf '%29s' '')at 10,30" ] || fail "row 10: $(term_row 10)"
term_screen_colors | sed -n 10p | grep -q $'\e\[91m\e\[40mat 10,30' || fail "row 10 not light red on black"
[ "$(term_row 20)" = "press a key" ] || fail "row 20: $(term_row 20)"

# PAUSE waits for a key without limit; the key is taken and not echoed.
term_keys x
term_wait "key taken"
[ "$(term_row 20)" = "press a key" ] || fail "row 20 after the key: $(term_row 20)"
[ "$(term_row 21)" = "key taken" ] || fail "row 21: $(term_row 21)"
term_expect_end 0
echo PASS
