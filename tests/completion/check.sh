#!/usr/bin/env bash
# Bash completion (check.sh SOURCE_DIR): the script installed under each
# command's name is loaded by bash-completion on first use, and completes the
# right file names in any letter case, folders, and --help/--version (and
# --check, --format=json, --explain where the command has them).
# Exit status 77: skipped (the reason on stdout).
set -u
source_dir=$(cd "$1" && pwd)
helpers=/usr/share/bash-completion/bash_completion
[ -f "$helpers" ] || { echo "SKIP: bash-completion is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The installed layout: share/bash-completion/completions/<command>.
mkdir -p "$work/share/bash-completion/completions" "$work/files/sub folder" "$work/files/other"
for command in vxi vxc vxlk bat2vx vxls; do
  cp "$source_dir/completion/vorlix.bash" "$work/share/bash-completion/completions/$command"
done
cd "$work/files" || exit 1
touch a.vx B.VX c.Vx d.coc E.COC f.Bat G.BAT h.txt vx.txt

XDG_DATA_DIRS="$work/share" BASH_COMPLETION_USER_DIR="$work/none" bash --norc --noprofile <<'BASH'
set +o history
source /usr/share/bash-completion/bash_completion
fail=0
# complete LINE: the completions bash offers at the end of LINE, sorted, one
# line, through the function that `complete -p` names for the command.
complete_line() {
  local line=$1 function
  COMP_LINE=$line COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _completion_loader "${COMP_WORDS[0]}" 2>/dev/null
  function=$(complete -p "${COMP_WORDS[0]}" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  [ -n "$function" ] || { echo "no completion for ${COMP_WORDS[0]}"; return; }
  COMPREPLY=()
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}
check() {
  local line=$1 want=$2 got
  got=$(complete_line "$line")
  if [ "$got" != "$want" ]; then echo "FAIL '$line': got '$got', want '$want'"; fail=1
  else echo "ok   '$line' -> $got"; fi
}
# Before first use only the loader is there; then each command's own.
for command in vxi vxc vxlk bat2vx vxls; do
  _completion_loader "$command"
  complete -p "$command" | grep -q -- "-F _vorlix_complete $command\$" ||
    { echo "FAIL: complete -p $command: $(complete -p "$command")"; fail=1; }
done
check "vxi " "B.VX a.vx c.Vx other sub folder"
check "vxc " "B.VX a.vx c.Vx other sub folder"
check "vxi a" "a.vx"
check "vxi B" "B.VX"
check "vxlk " "E.COC d.coc other sub folder"
check "bat2vx " "G.BAT f.Bat other sub folder"
check "vxi --" "--check --help --version"
check "vxc --" "--check --explain --help --version"
check "vxc --check --" "--format=json"
check "vxc --check " "B.VX a.vx c.Vx other sub folder"
check "vxc --check --format=json a" "a.vx"
check "vxc --explain " ""
check "bat2vx --v" "--version"
check "bat2vx --" "--help --translate --version"
check "bat2vx --translate " "G.BAT f.Bat other sub folder"
check "vxc --help " ""
check "vxlk x.coc --" ""
check "vxls " "--help --stdio --version"
check "vxls --s" "--stdio"
check "vxls --stdio " ""
exit $fail
BASH
