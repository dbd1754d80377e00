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
# A case that cannot run here (it needs to mount a file system, say) exits with
# status 77 and the reason on stderr: the test is reported as skipped.
# Set VX_UPDATE=1 to write the expected.* files from this run (check them by hand!).
set -u
bindir=$(cd "$1" && pwd)
# Helpers that cases source (full_disk.bash, ...) lie beside this script.
export VX_E2E=$(cd "$(dirname "$0")" && pwd)
tooldir=$(cd "${3:-$1}" && pwd)  # helpers that only tests use
case_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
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
  echo "skipped: $(tail -1 "$work/.err")"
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
