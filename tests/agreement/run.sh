#!/usr/bin/env bash
# Agreement: a script run by vxi and the same script compiled with vxc and
# vxlk print the same transcript (vxi's banner of four lines aside) and leave
# the same screen (scripts that begin with CLS), for every example and every
# script here. Input for a script comes from <name>.in beside it.
set -u
shopt -s nullglob
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$bin:$PATH" VX_FAST=1
failed=0
for script in "$examples"/*.vx "$here"/*.vx; do
  name=$(basename "$script" .vx)
  input=/dev/null
  for candidate in "${script%.vx}.in" "$here/$name.in"; do
    [ -f "$candidate" ] && input=$candidate
  done
  dir="$work/$name"
  mkdir -p "$dir" && cp "$script" "$dir/" && cd "$dir" || exit 2
  # Each program may run 30 seconds: one that never ends fails the script.
  VX_SCREEN=vxi.screen timeout 30 vxi "$name.vx" < "$input" > vxi.out 2>&1
  vxi_status=$?
  timeout 30 vxc "$name.vx" > compile.out 2>&1 || { echo "FAIL $name: vxc failed"; cat compile.out; failed=1; continue; }
  VX_SCREEN=exe.screen timeout 30 "./$name.exe" < "$input" > exe.out 2>&1
  exe_status=$?
  if [ "$vxi_status" = 124 ] || [ "$exe_status" = 124 ]; then
    echo "FAIL $name: still running after 30 seconds (vxi $vxi_status, compiled $exe_status)"; failed=1; continue
  fi
  if ! cmp -s <(tail -n +5 vxi.out) exe.out; then
    echo "FAIL $name: transcripts differ"; diff <(tail -n +5 vxi.out) exe.out | head -20; failed=1
  fi
  if [ "$vxi_status" != "$exe_status" ]; then
    echo "FAIL $name: exit status $vxi_status (vxi) and $exe_status (compiled)"; failed=1
  fi
  if head -1 "$name.vx" | grep -qi '^CLS' && ! cmp -s vxi.screen exe.screen; then
    echo "FAIL $name: screens differ"; diff vxi.screen exe.screen | head -20; failed=1
  fi
  [ "$failed" = 0 ] && echo "ok $name"
done

# Given too few lines (its input without the last one), every script that
# reads ends, in vxi and compiled alike: a read after the input has ended
# ends the program ("end of input", status 1) instead of reading nothing for
# ever. The output is cut short, so that a program that spins ends too.
for script in "$examples"/*.vx "$here"/*.vx; do
  name=$(basename "$script" .vx)
  input=
  for candidate in "${script%.vx}.in" "$here/$name.in"; do
    [ -f "$candidate" ] && input=$candidate
  done
  [ -n "$input" ] || continue
  dir="$work/$name" && cd "$dir" || exit 2
  head -n -1 "$input" > short.in
  for run in vxi exe; do
    if [ $run = vxi ]; then command=(vxi "$name.vx"); else command=("./$name.exe"); fi
    timeout 20 "${command[@]}" < short.in 2> $run.short.err | head -c 100000 > $run.short.out
    echo "${PIPESTATUS[0]}" > $run.short.status
  done
  if [ "$(cat vxi.short.status)" != "$(cat exe.short.status)" ] || ! cmp -s <(tail -n +5 vxi.short.out) exe.short.out; then
    echo "FAIL $name with too few lines: vxi and the compiled program differ (status $(cat vxi.short.status), $(cat exe.short.status))"
    diff <(tail -n +5 vxi.short.out) exe.short.out | head -10; failed=1; continue
  fi
  status=$(cat exe.short.status)
  if [ "$status" != 0 ] && { [ "$status" != 1 ] || [ "$(tail -1 exe.short.err)" != "$name.exe: end of input" ]; }; then
    echo "FAIL $name with too few lines: status $status, stderr: $(tail -1 exe.short.err)"; failed=1; continue
  fi
  echo "ok $name with too few lines (status $status)"
done
exit $failed
