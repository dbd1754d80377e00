#!/bin/sh
# make-expected.sh FILE.bat...: writes FILE.expected, what cmd prints for each
# batch file (under Wine, in a scratch prefix; line ends as LF). Check the
# results by hand: the cases that read input (set /p, pause) are written by
# hand instead, as Wine's cmd reads a piped input differently.
set -e
wine=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
for bat; do
  (cd "$(dirname "$bat")" && WINEPREFIX=$prefix WINEDEBUG=-all timeout 60 "$wine" cmd /c "$(basename "$bat")" </dev/null) |
    tr -d '\r' >"${bat%.*}.expected"
done
