#!/usr/bin/env bash
# The Vim syntax and filetype files (vim_check.sh SOURCE_DIR): Vim, run
# headless with only them added, opens the fixture, must call it a vorlix
# file and give the highlight groups that vim_check.vim expects.
# Exit status 77: skipped (the reason on stdout).
set -u
source_dir=$(cd "$1" && pwd)
command -v vim >/dev/null || { echo "SKIP: vim is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/tests/editor/fixture.vx" "$work/FIXTURE.VX"  # the extension in any case
HOME=$work timeout 60 vim -N -u NONE -i NONE -n -es \
  --cmd "set runtimepath^=$source_dir/editors/vim" \
  -c 'filetype on' -c 'syntax on' \
  -c "let g:vorlix_result = '$work/result'" \
  -c "edit $work/FIXTURE.VX" \
  -c "source $source_dir/tests/editor/vim_check.vim" </dev/null >/dev/null 2>&1
[ -f "$work/result" ] || { echo "FAIL: vim wrote no result"; exit 1; }
cat "$work/result"
head -1 "$work/result" | grep -qx 'filetype vorlix' || exit 1
! grep -q '^FAIL' "$work/result"
