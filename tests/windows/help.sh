#!/usr/bin/env bash
# help.sh WINDOWS_BIN WINE_RUN: on Windows "/?" as the only argument is
# --help, as with the system's own commands: the same text on stdout, status
# 0; with anything behind it, it keeps its meaning (for vxi a script name).
set -u
bin=$(cd "$1" && pwd)
wine=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0
for program in vxi vxc vxlk bat2vx; do
  "$wine" "$bin/$program.exe" --help >help.out 2>&1; help_status=$?
  "$wine" "$bin/$program.exe" '/?' >slash.out 2>&1; slash_status=$?
  if [ "$help_status" = 0 ] && [ "$slash_status" = 0 ] && cmp -s help.out slash.out && grep -q '^Usage:' slash.out; then
    echo "ok $program /?"
  else
    echo "FAIL $program /?: status $slash_status (--help: $help_status)"; diff help.out slash.out | head -5; failed=1
  fi
done
"$wine" "$bin/vxi.exe" '/?' x >other.out 2>&1; status=$?
if [ "$status" != 0 ] && grep -q '^Usage: vxi \[vx program\]' other.out; then
  echo "ok vxi /? x: a script name"
else
  echo "FAIL vxi /? x: status $status"; head -3 other.out; failed=1
fi
exit $failed
