#!/usr/bin/env bash
# At every end in a terminal the shell's prompt gets the terminal's own
# colours (SGR 0), while what the program drew keeps its colours; after an
# interrupt in the middle of a line the prompt starts on a line of its own.
# vxi and a compiled program, at a normal end and after Ctrl-C in INPUT.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'CLS 0\nTEXT 14\nBACK 1\nECHOLN coloured\nEND\n' > "$TERM_SCRATCH/ends.vx"
printf 'CLS 0\nDEC [a]\nTEXT 14\nECHO Name:\nINPUT [a]\n' > "$TERM_SCRATCH/asks.vx"
for script in ends asks; do
  (cd "$TERM_SCRATCH" && VX_FAST=1 "$bin/vxc" $script.vx >/dev/null) || fail "cannot compile $script.vx"
done

# The screen row that holds the text, with its colour sequences.
colored_row() { term_screen_colors | grep -- "$1" | head -1; }
# The row with the text is in the terminal's own colours. The row before it
# was coloured, so the capture shows the change back to them (39, 49), and
# no other colour.
plain() {
  local row
  row=$(colored_row "$1")
  [[ "$row" == *$'\e[39m'* && "$row" == *$'\e[49m'* ]] || return 1
  row=${row//$'\e[39m'/}
  row=${row//$'\e[49m'/}
  [[ "$row" != *$'\e['* ]]
}

for program in "$bin/vxi" ""; do
  run() { if [ -n "$program" ]; then echo "$program $1.vx"; else echo "./$1.exe"; fi; }

  term_start "$(run ends)"
  term_expect_end 0
  [[ "$(colored_row coloured)" == *$'\e[93m\e[44mcoloured'* ]] || fail "the drawn row lost its colours"
  plain "EXIT=0" || fail "the prompt's line has the program's colours: $(colored_row EXIT= | cat -v)"
  term_stop

  term_start "$(run asks)"
  term_wait "Name:"
  term_wait_mode -icanon
  term_keys a b
  term_wait "Name:ab"
  term_keys C-c
  term_expect_end 130
  [ "$(term_row 1)" = "Name:ab" ] || fail "row 1: $(term_row 1)"
  [ "$(term_row 2)" = "EXIT=130" ] || fail "the status does not start a line of its own: $(term_row 2)"
  plain "EXIT=130" || fail "the prompt's line has the program's colours: $(colored_row EXIT= | cat -v)"
  term_stop
done
echo PASS
