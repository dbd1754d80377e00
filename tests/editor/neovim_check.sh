#!/usr/bin/env bash
# Neovim with editors/neovim and its own LSP client on a script with mistakes
# (neovim_check.sh SOURCE_DIR BIN_DIR): nvim --headless opens a copy of
# tests/lsp/mistakes.vx with vxls from BIN_DIR first on PATH, and
# neovim_check.lua reads the findings, a completion, a definition jump and a
# rename. Exit status 77: skipped (the reason on stdout).
set -u
source_dir=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
command -v nvim >/dev/null || { echo "SKIP: nvim is not installed (Debian's neovim)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/tests/lsp/mistakes.vx" "$work/mistakes.vx"
HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache PATH="$bin_dir:$PATH" \
  timeout 90 nvim --headless -u NONE -i NONE -n \
  --cmd "set runtimepath^=$source_dir/editors/neovim" \
  --cmd 'filetype on' \
  --cmd "let g:vorlix_result = '$work/result'" \
  -c "runtime! plugin/vorlix.lua" \
  -c "edit $work/mistakes.vx" \
  -c "luafile $source_dir/tests/editor/neovim_check.lua" </dev/null >/dev/null 2>"$work/stderr"
[ -f "$work/result" ] || { echo "FAIL: nvim wrote no result"; cat "$work/stderr"; exit 1; }
cat "$work/result"
! grep -q '^FAIL' "$work/result"
