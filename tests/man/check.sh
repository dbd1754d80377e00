#!/usr/bin/env bash
# The manual pages (check.sh lint|render SOURCE_DIR):
#   lint    every page through mandoc -T lint (else groff -ww -z): no message
#   render  every page through man -l: it renders and shows its sections
# Exit status 77: skipped (the reason on stdout).
set -u
step=$1 pages=$2/man
skip() { echo "SKIP: $*"; exit 77; }
fail=0
case $step in
lint)
  if command -v mandoc >/dev/null; then linter="mandoc -T lint -W style"
  elif command -v groff >/dev/null; then linter="groff -man -ww -z"
  else skip "neither mandoc nor groff is installed"; fi
  for page in "$pages"/*.[1-9]; do
    messages=$($linter "$page" 2>&1)
    if [ -n "$messages" ]; then echo "$messages"; fail=1; fi
    # groff warns about what mandoc lets pass, and the other way round.
    if [ "$linter" != "groff -man -ww -z" ] && command -v groff >/dev/null; then
      messages=$(groff -man -ww -z "$page" 2>&1)
      if [ -n "$messages" ]; then echo "$messages"; fail=1; fi
    fi
  done
  [ $fail = 0 ] && echo "linted with $linter: no messages"
  ;;
render)
  command -v man >/dev/null || skip "man is not installed"
  for page in "$pages"/*.[1-9]; do
    name=$(basename "$page")
    text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>&1) || { echo "$name: man -l failed"; fail=1; continue; }
    for section in NAME DESCRIPTION "SEE ALSO"; do
      grep -q "^$section" <<<"$text" || { echo "$name: no $section section"; fail=1; }
    done
    grep -q '^EXAMPLES' <<<"$text" || { echo "$name: no examples"; fail=1; }
    # No macro leaked into the text.
    if grep -nE '^\.[A-Z]|\\f|\\\(' <<<"$text"; then echo "$name: unrendered markup"; fail=1; fi
  done
  # The language reference names every statement.
  text=$(MANWIDTH=80 man -l "$pages/vorlix.7" 2>/dev/null)
  for keyword in ECHOLN ECHO INPUT DEC PAUSE SHELL CLS IF CALCVAR LINKVAR LET GOTO XCUR YCUR \
                 TEXT BACK END HALT EXIT REM BEEP VX_SCREEN VX_TRACE VX_FAST; do
    grep -qw "$keyword" <<<"$text" || { echo "vorlix.7 does not name $keyword"; fail=1; }
  done
  [ $fail = 0 ] && echo "rendered $(ls "$pages"/*.[1-9] | wc -l) pages through man -l"
  ;;
esac
exit $fail
