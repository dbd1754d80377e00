#!/usr/bin/env bash
# The Windows part of the tests, after the Linux part (test.sh): builds the
# windows preset with mingw-w64 and runs its tests under Wine (ctest
# --preset windows: unit tests through the cross-compiling emulator, the
# end-to-end cases of vxc, vxlk and bat2vx, the agreement with the Linux
# build in build/, the console in tmux). One WINEPREFIX for the run, in a
# scratch folder, made while the programs build; one wineserver for all.
# Skipped, with a line saying so, where mingw-w64 or Wine is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${VX_JOBS:-$(nproc 2>/dev/null || echo 2)}

wine=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
  [ -n "$candidate" ] && [ -x "$candidate" ] && { wine=$candidate; break; }
done
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [ -z "$wine" ] || [ ! -d /usr/src/googletest ]; then
  echo "SKIPPED: the Windows part (needs g++-mingw-w64-x86-64-posix, wine64 and libgtest-dev)"
  exit 0
fi
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINE=$wine
trap '"$wineserver" -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
# The prefix is made once (about ten seconds) while the programs build; its
# wineserver stays for the whole run. (wineboot's status tells of parts of
# Wine that are not installed, such as the 32-bit one: a program run after
# it tells whether Wine works.)
( "$wine" wineboot --init >"$scratch/wineboot.log" 2>&1; "$wineserver" -p ) &
prefix_made=$!

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
wait "$prefix_made" || true
[ "$("$wine" cmd.exe /c echo ready 2>&1 | tr -d '\r')" = ready ] ||
  { cat "$scratch/wineboot.log"; echo "Wine does not run programs in $WINEPREFIX"; exit 1; }
# A test that fails is run once more: Wine under a loaded machine now and
# then loses a program's start or its output (seen on cases that pass in
# every run alone); a fault of ours fails both runs.
ctest --preset windows -j "$jobs" --repeat until-pass:2
