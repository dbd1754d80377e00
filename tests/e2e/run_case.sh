#!/usr/bin/env bash
# Runs one end-to-end case (run_case.sh BIN_DIR CASE_DIR [TOOL_DIR]): a folder with
#   cmd              the command line, run by bash in a scratch copy of the folder,
#                    with the built programs first on PATH
#   stdin            (optional) standard input; else /dev/null
#   expected.out     standard output, byte for byte (stdout is a pipe: the plain transcript)
#   expected.err     (optional) standard error, byte for byte
#   expected.screen  (optional) the screen file the program leaves (VX_SCREEN)
#   expected.status  (optional) the exit status; else 0
#   expected/        (optional) files that must exist afterwards, byte for byte
#   absent           (optional) names of files that must not exist afterwards, one a line
# A cmd that cannot run on this machine (no root, no device nodes, no file
# system it may mount) exits with status 77 and the reason as its last line
# on stderr (or, with nothing on stderr, on stdout): the case is then skipped
# (CTest shows it as skipped, not passed).
# Set VX_UPDATE=1 to write the expected.* files from this run (check them by hand!).
set -u
bindir=$(cd "$1" && pwd) || exit 2
# Helpers that cases source (full_disk.bash, ...) lie beside this script.
export VX_E2E=$(cd "$(dirname "$0")" && pwd)
tooldir=$(cd "${3:-$1}" && pwd) || exit 2  # helpers that only tests use
case_dir=$(cd "$2" && pwd) || exit 2
[ -f "$case_dir/cmd" ] || { echo "no case at $2"; exit 2; }
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cp -r "$case_dir"/. "$work"/
rm -rf "$work/expected" "$work"/expected.*
cd "$work" || exit 2

input=/dev/null
[ -f "$case_dir/stdin" ] && input="$case_dir/stdin"
PATH="$bindir:$tooldir:$PATH" VX_FAST=1 VX_SCREEN="$work/.screen" TERM=dumb \
  timeout 60 bash ./cmd <"$input" >"$work/.out" 2>"$work/.err"
status=$?
if [ "$status" = 77 ] && ! grep -qx 77 "$case_dir/expected.status" 2>/dev/null; then
  reason=$work/.err
  [ -s "$reason" ] || reason=$work/.out
  echo "skipped: $(tail -1 "$reason")"
  exit 77
fi

if [ "${VX_UPDATE:-0}" = 1 ]; then
  cp "$work/.out" "$case_dir/expected.out"
  [ -s "$work/.err" ] && cp "$work/.err" "$case_dir/expected.err"
  [ -f "$case_dir/expected.screen" ] && [ -f "$work/.screen" ] && cp "$work/.screen" "$case_dir/expected.screen"
  if [ "$status" != 0 ]; then echo "$status" >"$case_dir/expected.status"; else rm -f "$case_dir/expected.status"; fi
  echo "updated $case_dir"
  exit 0
fi

fail=0
want_status=0
[ -f "$case_dir/expected.status" ] && want_status=$(cat "$case_dir/expected.status")
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"; fail=1
fi
if ! cmp -s "$work/.out" "$case_dir/expected.out"; then
  echo "stdout differs:"; diff <(cat -A "$case_dir/expected.out") <(cat -A "$work/.out") | head -40; fail=1
fi
if [ -f "$case_dir/expected.err" ] && ! cmp -s "$work/.err" "$case_dir/expected.err"; then
  echo "stderr differs:"; diff "$case_dir/expected.err" "$work/.err" | head -20; fail=1
fi
if [ -f "$case_dir/expected.screen" ] && ! cmp -s "$work/.screen" "$case_dir/expected.screen"; then
  echo "screen differs:"; diff "$case_dir/expected.screen" "$work/.screen" | head -40; fail=1
fi
if [ -d "$case_dir/expected" ]; then
  while IFS= read -r -d '' f; do
    if ! cmp -s "$case_dir/expected/$f" "$work/$f"; then
      echo "file $f differs or is missing:"
      diff <(od -c "$case_dir/expected/$f") <(od -c "$work/$f" 2>/dev/null) | head -20; fail=1
    fi
  done < <(cd "$case_dir/expected" && find . -type f -print0 | sort -z)
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r f; do
    [ -n "$f" ] && [ -e "$work/$f" ] && { echo "file $f should not exist"; fail=1; }
  done <"$case_dir/absent"
fi
[ "$fail" = 0 ] || { echo "--- stderr:"; head -20 "$work/.err"; }
exit $fail
