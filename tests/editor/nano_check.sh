#!/usr/bin/env bash
# The nano syntax file (nano_check.sh SOURCE_DIR): nano in a real terminal
# (tmux) opens the fixture with only that file as its configuration, reports
# no error in it, and paints statements, [variables], 'literals', labels and
# comments in their colours.
# Exit status 77: skipped (the reason on stdout).
set -u
source_dir=$(cd "$1" && pwd)
command -v nano >/dev/null || { echo "SKIP: nano is not installed"; exit 77; }
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
source "$source_dir/tests/terminal/lib.bash"
cp "$source_dir/tests/editor/fixture.vx" "$TERM_SCRATCH/FIXTURE.VX"
term_start "TERM=xterm-256color HOME='$TERM_SCRATCH' nano --rcfile='$source_dir/editors/nano/vorlix.nanorc' FIXTURE.VX"
term_wait "Read 13 lines"
term_screen | grep -q 'Error' && fail "nano reports an error in the syntax file"
screen=$(term_screen_colors)
status=0
# expect ROW TEXT SGR: on screen row ROW, TEXT comes right behind the SGR
# sequence (ESC [ SGR m) that paints it; resets, bold and the default colours
# between them do not count.
expect() {
  local row
  row=$(sed -n "$1p" <<<"$screen" | sed -E $'s/\e\\[(0|1|39|49)m//g')
  if grep -qF -- $'\e['"$3m$2" <<<"$row"; then echo "ok   row $1: $2"
  else echo "FAIL row $1: $2 is not painted with $3"; status=1; fi
}
expect 2 "REM Editor fixture" 34           # comment: blue
expect 2 "TODO" 44                         # on blue
expect 3 "DEC" 36                          # statement: cyan
expect 3 "[count]" 32                      # variable: green
expect 6 "'1'" 33                          # literal: yellow
expect 5 "%loop" 33                        # label: bold yellow
expect 7 "IF NOT" 35                       # condition: magenta
expect 8 "[name]" 32
expect 8 " echoln" 36                      # the guarded statement
expect 9 " 14" 31                          # number: red
expect 11 "   rem indented comment" 34
term_keys C-x
exit $status
