#!/usr/bin/env bash
# console.sh WINDOWS_BIN WINE_RUN [LINUX_BIN]: the Windows programs in
# Wine's console, in a real terminal (tmux). First a program compiled by
# vxc.exe: colours and cursor moves where the script puts them, a PAUSE that
# an arrow key ends (the key not echoed), the terminal given back at the
# end. Then, with the Linux build's bin/, every example and a script that
# moves the cursor, clears and scrolls in colour (screen.vx), through vxi.exe
# and as programs compiled by vxc.exe: the terminal shows, cell for cell, the
# characters and colours the Linux programs show (screen_cells.py), keys and
# INPUT with backspace included.
set -u
bin=$(cd "$1" && pwd)
wine=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
linux=
[ -n "${3:-}" ] && [ -x "$3/vxi" ] && linux=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
source "$here/../terminal/lib.bash"
cells() { tmux -L "$TERM_SOCKET" capture-pane -p -e -N -t vx | python3 "$here/../terminal/screen_cells.py"; }
# cell ROW COL: the character, foreground and background of one cell.
cell() {
  cells | awk -v r="$1" -v c="$2" '{ line[NR] = $0 } END {
    print substr(line[r], c, 1) substr(line[r + 25], c, 1) substr(line[r + 50], c, 1) }'
}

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
[ "$(cell 1 1)" = yE1 ] && [ "$(cell 1 14)" = eE1 ] || fail "row 1 not yellow on blue: $(cell 1 1)"
[ "$(term_row 10)" = "$(printf '%29s' '')at 10,30" ] || fail "row 10: $(term_row 10)"
[ "$(cell 10 30)" = aC0 ] || fail "row 10 not light red on black: $(cell 10 30)"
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
echo "ok a compiled program"

[ -n "$linux" ] || { echo "SKIPPED: the screens beside the Linux programs' (no Linux build at '${3:-}')"; exit 0; }

# The keys a script is given, each group once the screen shows the text
# before it and the program reads keys (on Linux: the terminal left
# canonical mode, so that nothing is echoed by the terminal itself).
keys_for() {
  case $1 in
    colors) term_wait "Press any key"; term_wait_key_mode; term_keys Up ;;
    menu)
      term_wait "Your choice:"; term_wait_key_mode; term_keys 1 Enter
      term_wait "What is your name?"; term_wait_key_mode; term_keys A n x BSpace n Enter
      term_wait "Hello, Ann"; term_wait_key_mode; term_keys 4 Enter
      term_wait "Please type"; term_wait_key_mode; term_keys 3 Enter ;;
  esac
}
# screen_of NAME SCRIPT COMMAND...: the cells the terminal shows at the end
# of the command, in NAME.cells. The terminal's colours are reset after the
# command: Wine's console leaves the terminal in the colours it drew last,
# which the shell's line after the program would show.
screen_of() {
  local name=$1 script=$2
  shift 2
  tmux -L "$TERM_SOCKET" kill-server 2>/dev/null
  TERM_SOCKET=vx-windows-$$-$((runs += 1))
  term_start "VX_FAST=1 $* ; status=\$?; printf '\\033[0m'; (exit \$status)"
  keys_for "$script"
  term_expect_end 0
  cells >"$TERM_SCRATCH/$name.cells"
}
cp "$examples"/*.vx "$here/screen.vx" "$TERM_SCRATCH/"
failed=0 runs=0
for script in hello count colors menu screen; do
  (cd "$TERM_SCRATCH" && mkdir -p "win-$script" "linux-$script" && cp "$script.vx" "win-$script/" &&
     cp "$script.vx" "linux-$script/" && cd "linux-$script" && VX_FAST=1 "$linux/vxc" "$script.vx" >/dev/null 2>&1 &&
     cd "../win-$script" && VX_FAST=1 "$wine" "$bin/vxc.exe" "$script.vx" >/dev/null 2>&1) ||
    fail "$script.vx could not be compiled"
  screen_of "$script-vxi" "$script" "'$linux/vxi' $script.vx"
  screen_of "$script-vxi.exe" "$script" "'$wine' '$bin/vxi.exe' $script.vx"
  screen_of "$script-exe" "$script" "cd linux-$script && ./$script.exe"
  screen_of "$script-win.exe" "$script" "cd win-$script && '$wine' ./$script.exe"
  for pair in "vxi vxi.exe" "exe win.exe"; do
    read -r a b <<<"$pair"
    if python3 "$here/../terminal/screen_cells.py" --compare "$TERM_SCRATCH/$script-$a.cells" "$TERM_SCRATCH/$script-$b.cells"; then
      echo "ok $script ($b)"
    else
      echo "FAIL $script: the screen of $b differs from the Linux program's (above: Linux, below: Windows)"
      failed=1
    fi
  done
done

# The compiler's and the linker's reports on one console: vxc.exe starts
# vxlk.exe, which draws on from where vxc's report stands.
mkdir -p "$TERM_SCRATCH/compile-linux" "$TERM_SCRATCH/compile-win"
cp "$examples/hello.vx" "$TERM_SCRATCH/compile-linux/"
cp "$examples/hello.vx" "$TERM_SCRATCH/compile-win/"
screen_of compile-vxc none "cd compile-linux && '$linux/vxc' hello.vx"
screen_of compile-vxc.exe none "cd compile-win && '$wine' '$bin/vxc.exe' hello.vx"
if python3 "$here/../terminal/screen_cells.py" --compare "$TERM_SCRATCH/compile-vxc.cells" "$TERM_SCRATCH/compile-vxc.exe.cells"; then
  echo "ok vxc hello.vx (vxc.exe)"
else
  echo "FAIL vxc hello.vx: the screen of vxc.exe differs from the Linux program's (above: Linux, below: Windows)"
  failed=1
fi
exit $failed
