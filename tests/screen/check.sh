#!/usr/bin/env bash
# VX_SCREEN pictures (check.sh BIN_DIR SOURCE_DIR): vxi and a compiled program
# write the fixture's screen as SVG; rsvg-convert renders it and the chosen
# cells show their colours in the DOS palette, the cursor its underline; the
# HTML page marks the same cells.
# Exit status 77: skipped (the reason on stdout).
set -u
bin=$(cd "$1" && pwd) here=$(cd "$2/tests/screen" && pwd)
command -v rsvg-convert >/dev/null || { echo "SKIP: rsvg-convert (librsvg2-bin) is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$here/fixture.vx" .
export VX_FAST=1 PATH="$bin:$PATH"
status=0
fail() { echo "FAIL: $*"; status=1; }

VX_SCREEN=vxi.svg vxi fixture.vx >/dev/null </dev/null || fail "vxi failed"
vxc fixture.vx >/dev/null </dev/null || fail "vxc failed"
VX_SCREEN=compiled.SVG ./fixture.exe >/dev/null </dev/null || fail "fixture.exe failed"
VX_SCREEN=vxi.html vxi fixture.vx >/dev/null </dev/null || fail "vxi failed (html)"

# cell ROW COL: the pixel near the top left corner of a cell (above any
# character), and the one at its centre.
corner() { echo $(( ($2 - 1) * 10 + 1 )) $(( ($1 - 1) * 20 + 1 )); }
centre() { echo $(( ($2 - 1) * 10 + 5 )) $(( ($1 - 1) * 20 + 10 )); }
for picture in vxi.svg compiled.SVG; do
  rsvg-convert "$picture" -o "$picture.png" || { fail "rsvg-convert could not render $picture"; continue; }
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$picture.png")
  [ "$size" = "800 500" ] || fail "$picture is $size pixels, not 800 500"
  # what "ROW COL where" "#rrggbb" ...
  checks=(
    "1 1 corner" "#0000aa"     # cleared to blue
    "3 9 corner" "#0000aa"
    "3 12 corner" "#aa0000"    # BACK 4: red
    "3 13 corner" "#aa0000"
    "3 14 corner" "#00aa00"    # BACK 2: green
    "3 16 corner" "#00aa00"
    "3 17 corner" "#0000aa"
    "10 40 corner" "#0000aa"
    "25 80 corner" "#0000aa"
  )
  points=() wants=() names=()
  for ((i = 0; i < ${#checks[@]}; i += 2)); do
    read -r row col where <<<"${checks[i]}"
    points+=($($where "$row" "$col")) wants+=("${checks[i + 1]}") names+=("$picture cell $row,$col")
  done
  # The cursor: an underline in the light grey of its blank cell's text.
  points+=(395 197) wants+=("#aaaaaa") names+=("$picture cursor underline at 10,40")
  points+=(405 197) wants+=("#0000aa") names+=("$picture no underline at 10,41")
  # The full blocks in yellow, where a font has the character.
  if command -v fc-list >/dev/null && [ -n "$(fc-list :charset=2588 2>/dev/null)" ]; then
    points+=($(centre 3 10) $(centre 3 11) $(corner 3 11)) wants+=("#ffff55" "#ffff55" "#ffff55")
    names+=("$picture block at 3,10" "$picture block at 3,11" "$picture block's corner at 3,11")
  else
    echo "no font with U+2588: the characters' colours are not checked"
  fi
  mapfile -t got < <(python3 "$here/png_pixels.py" "$picture.png" "${points[@]}")
  for i in "${!wants[@]}"; do
    [ "${got[i]:-}" = "${wants[i]}" ] && echo "ok   ${names[i]}: ${wants[i]}" ||
      fail "${names[i]} is ${got[i]:-nothing}, not ${wants[i]}"
  done
  # Blinking text (TEXT 26) blinks; characters XML gives a meaning are escaped.
  grep -q '>H&lt;&amp;<animate attributeName="opacity"' "$picture" && echo "ok   $picture: blinking, escaped" ||
    fail "$picture: the blinking cells do not blink or are not escaped"
done
cmp -s vxi.svg compiled.SVG && echo "ok   vxi and the compiled program draw the same picture" ||
  fail "vxi and the compiled program draw different pictures"

grep -q '<span class="blink" style="color:#55ff55;background:#00aa00">H&lt;&amp;</span>' vxi.html &&
  grep -q '<span class="cursor" style="color:#aaaaaa;background:#0000aa"> </span>' vxi.html &&
  [ "$(grep -c '' vxi.html)" -gt 25 ] && echo "ok   vxi.html: blinking cells and the cursor marked" ||
  fail "vxi.html lacks the blinking cells or the cursor"
exit $status
