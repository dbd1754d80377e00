#!/usr/bin/env bash
# Vim's compiler plugin (vim_compiler_check.sh SOURCE_DIR BIN_DIR): Vim, run
# headless, ":compiler vxc" and ":make" on a script with three mistakes
# must fill the quickfix list with them: file, line, column, type and text.
# Exit status 77: skipped (the reason on stdout).
set -u
source_dir=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
command -v vim >/dev/null || { echo "SKIP: vim is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'DEC [name]\r\nECOHLN Hello\r\nECHOLN [nmae]\r\nGOTO lop\r\n%%loop\r\nEND\r\n' > "$work/typos.vx"
cd "$work" || exit 2
PATH="$bin_dir:$PATH" HOME=$work timeout 60 vim -N -u NONE -i NONE -n -es \
  --cmd "set runtimepath^=$source_dir/editors/vim" \
  -c 'compiler vxc' -c 'silent make' \
  -c "call writefile(map(getqflist(), {_, e -> bufname(e.bufnr) . ':' . e.lnum . ':' . e.col . ':' . e.type . ':' . e.text}), '$work/result')" \
  -c 'qall!' typos.vx </dev/null >/dev/null 2>&1
[ -f result ] || { echo "FAIL: vim wrote no result"; exit 1; }
cat result
expected='typos.vx:2:1:e:expected a statement keyword such as ECHOLN, DEC or IF: found "ECOHLN"; did you mean ECHOLN? [VX0101]
typos.vx:3:9:w:expected a declared variable: no DEC declares [nmae]; did you mean [name]? [VX0201]
typos.vx:4:6:e:expected a label that a line defines: no line is %lop, so the run ends here without a word; did you mean %loop? [VX0301]'
[ "$(cat result)" = "$expected" ] || { echo "FAIL: the quickfix list differs from:"; echo "$expected"; exit 1; }
echo "ok: 3 entries"
