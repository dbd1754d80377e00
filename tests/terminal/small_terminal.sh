#!/usr/bin/env bash
# A terminal smaller than 80x25 (here 60x20): one line on stderr at start says
# so, with the size found and the size needed, once also when vxc starts the
# linker; nothing is drawn past the right edge, so no row wraps into the next.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
{
  echo 'CLS 0'
  echo "ECHOLN $(printf 'a%.0s' $(seq 1 75))"
  echo 'ECHOLN next'
  echo 'YCUR 5'
  echo 'XCUR 55'
  echo 'ECHO abcdefghij'
  echo 'YCUR 6'
  echo 'XCUR 1'
  echo 'ECHOLN row six'
  echo 'END'
} > "$TERM_SCRATCH/wide.vx"
TERM_SIZE="60 20"
for program in "$bin/vxi" compiled; do
  if [ "$program" = compiled ]; then
    term_start "VX_FAST=1 $bin/vxc wide.vx 2>vxc.err && ./wide.exe 2>err"
  else
    term_start "$program wide.vx 2>err"
  fi
  term_expect_end 0
  [ "$(term_row 1)" = "$(printf 'a%.0s' $(seq 1 60))" ] || fail "row 1: $(term_row 1)"
  [ "$(term_row 2)" = next ] || fail "row 2: $(term_row 2)"
  [ "$(term_row 5)" = "$(printf '%54s' '')abcdef" ] || fail "row 5: $(term_row 5)"
  [ "$(term_row 6)" = "row six" ] || fail "row 6: $(term_row 6)"
  [ "$(wc -l <"$TERM_SCRATCH/err")" = 1 ] && grep -q '60x20.*80x25' "$TERM_SCRATCH/err" ||
    fail "stderr: $(cat "$TERM_SCRATCH/err")"
  if [ "$program" = compiled ]; then
    [ "$(wc -l <"$TERM_SCRATCH/vxc.err")" = 1 ] && grep -q '^vxc: .*60x20.*80x25' "$TERM_SCRATCH/vxc.err" ||
      fail "vxc and its linker: $(cat "$TERM_SCRATCH/vxc.err")"
  fi
  term_stop
done
echo PASS
