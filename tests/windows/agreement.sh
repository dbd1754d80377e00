#!/usr/bin/env bash
# agreement.sh LINUX_BIN WINDOWS_BIN WINE_RUN: every example and agreement
# script as the Linux programs run it (vxi, and compiled by vxc and vxlk)
# and as Windows runs it under Wine: through vxi.exe, as a program linked by
# vxc.exe and vxlk.exe, and as a program linked by the Linux vxc and vxlk
# for Windows (VX_TARGET=windows). Transcripts, exit statuses and screens
# (VX_SCREEN) are the same, and so is the .coc file for every target. The
# output of a SHELL command is the command interpreter's, with its own line
# ends: for a script with SHELL lines, CR LF counts as LF. Then vxlk.exe's
# runtime module lookup: beside it, and in lib/vorlix/linux for VX_TARGET=linux.
set -u
shopt -s nullglob
[ -x "${1:-}/vxi" ] || { echo "SKIPPED: no Linux build at '${1:-}' (its bin/ with vxi, vxc, vxlk)"; exit 77; }
linux=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
wine=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
here=$(cd "$(dirname "$0")" && pwd)
sources=$(cd "$here/.." && pwd)
examples=$(cd "$sources/../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VX_FAST=1
failed=0
fail() { echo "FAIL $*"; failed=1; }

# run NAME INPUT OUT_PREFIX COMMAND...: transcript, status and screen of one run.
run() {
  local name=$1 input=$2 out=$3
  shift 3
  VX_SCREEN=$out.screen timeout 60 "$@" <"$input" >"$out.out" 2>"$out.err"
  echo $? >"$out.status"
}
# same A B NAME WHAT: the runs A and B agree.
same() {
  local a=$1 b=$2 name=$3 what=$4 ta=$1.out tb=$2.out
  if [ "$shell_lines" = 1 ]; then
    tr -d '\r' <"$a.out" >"$a.lf"; tr -d '\r' <"$b.out" >"$b.lf"; ta=$a.lf tb=$b.lf
  fi
  cmp -s "$ta" "$tb" || { fail "$name ($what): transcripts differ"; diff "$ta" "$tb" | head -10; }
  cmp -s "$a.status" "$b.status" ||
    fail "$name ($what): exit status $(cat "$a.status") and $(cat "$b.status")"
  cmp -s "$a.screen" "$b.screen" || { fail "$name ($what): screens differ"; diff "$a.screen" "$b.screen" | head -10; }
}

for script in "$examples"/*.vx "$sources"/agreement/*.vx; do
  name=$(basename "$script" .vx)
  input=/dev/null
  [ -f "${script%.vx}.in" ] && input=${script%.vx}.in
  shell_lines=0
  grep -qi '^ *SHELL' "$script" && shell_lines=1
  for where in linux windows cross; do mkdir -p "$work/$name/$where"; cp "$script" "$work/$name/$where/"; done
  before=$failed

  cd "$work/$name/linux" || exit 2
  run "$name" "$input" vxi "$linux/vxi" "$name.vx"
  "$linux/vxc" "$name.vx" >compile.out 2>&1 || { fail "$name: vxc failed"; continue; }
  run "$name" "$input" exe "./$name.exe"

  cd "$work/$name/windows" || exit 2
  run "$name" "$input" vxi "$wine" "$windows/vxi.exe" "$name.vx"
  "$wine" "$windows/vxc.exe" "$name.vx" >compile.out 2>&1 || { fail "$name: vxc.exe failed"; cat compile.out; continue; }
  run "$name" "$input" exe "$wine" "./$name.exe"

  cd "$work/$name/cross" || exit 2
  VX_TARGET=windows "$linux/vxc" "$name.vx" >compile.out 2>&1 || { fail "$name: vxc for Windows failed"; cat compile.out; continue; }
  run "$name" "$input" exe "$wine" "./$name.exe"

  cd "$work/$name" || exit 2
  same linux/vxi windows/vxi "$name" "vxi.exe"
  same linux/exe windows/exe "$name" "linked by vxlk.exe"
  same linux/exe cross/exe "$name" "linked by the Linux vxlk for Windows"
  cmp -s linux/"$name".coc windows/"$name".coc || fail "$name: vxc.exe wrote another .coc file"
  cmp -s linux/"$name".coc cross/"$name".coc || fail "$name: the .coc file for Windows differs"
  # Both runtime modules are Release builds of the same sources.
  cmp -s windows/"$name".exe cross/"$name".exe ||
    fail "$name: the programs linked by vxlk.exe and by the Linux vxlk differ (builds of other sources? build both again)"
  [ "$failed" = "$before" ] && echo "ok $name"
done

# vxlk.exe in an installed layout: the module beside it is the host's, the
# one in lib/vorlix/linux is linked for VX_TARGET=linux, one in the current
# folder wins over both.
mkdir -p "$work/lookup/bin" "$work/lookup/lib/vorlix/linux" "$work/lookup/work"
cp "$windows/vxlk.exe" "$work/lookup/bin/"
# Stand-ins sealed as modules are (the linker takes nothing else).
source "$sources/e2e/module.bash"
fake_module "$work/lookup/bin/vxrun10.lib" 'windows module '
fake_module "$work/lookup/lib/vorlix/linux/vxrun10.lib" 'linux module '
cd "$work/lookup/work" || exit 2
printf 'Compiled Object Code\r\nvxc\r\nnote\r\nRuntime_Module=vxrun10.lib#\r\nOS: DOS#\r\nProgram_Type=EXE#\r\n\x2a\x01\x02\x01\r\n' >t.coc
lookup() {  # lookup WHAT EXPECTED [VX_TARGET]
  VX_TARGET=${3:-} "$wine" ../bin/vxlk.exe t.coc >/dev/null 2>&1
  local got
  got=$(head -c ${#2} t.exe 2>/dev/null)
  [ "$got" = "$2" ] && echo "ok lookup: $1" || fail "lookup: $1: the executable starts with '$got', not '$2'"
  rm -f t.exe
}
lookup "beside vxlk.exe for Windows" "windows module "
lookup "lib/vorlix/linux for VX_TARGET=linux" "linux module " linux
fake_module vxrun10.lib 'current folder '
lookup "the current folder first" "current folder " linux
exit $failed
