#!/bin/sh
# wine-run.sh PROGRAM.exe [ARG...]: runs a Windows program under Wine, quiet
# (WINEDEBUG=-all), in the WINEPREFIX of the test run when one is set, else
# in one of its own beside this build (made on first use). The emulator of
# the Windows build's tests; WINE names another wine64.
wine=${WINE:-}
if [ -z "$wine" ]; then
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { wine=$candidate; break; }
  done
fi
[ -n "$wine" ] || { echo "wine-run.sh: wine64 is not installed" >&2; exit 127; }
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=${TMPDIR:-/tmp}/vorlix-wine-$(id -u)
  export WINEPREFIX
fi
export WINEDEBUG=-all
exec "$wine" "$@"
