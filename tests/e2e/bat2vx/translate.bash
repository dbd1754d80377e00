# Sourced by the translate-* cases: check_translation NAME.bat [INPUT]
# translates a batch file with bat2vx --translate, runs the script through
# vxi (its banner of four lines taken off) and as a program compiled by vxc,
# both with INPUT (else /dev/null) on stdin, and compares each transcript
# with NAME.expected: what cmd prints for the batch file (made with
# make-expected.sh, or by hand where cmd reads input). One line a run, and
# what a run wrote on stderr.
check_translation() {
  local bat=$1 input=${2:-/dev/null} name=${1%.*}
  if ! EDITOR=true bat2vx --translate "$bat" >/dev/null; then
    echo "$name: bat2vx failed"
    return
  fi
  vxi "$name.vx" <"$input" 2>"$name.vxi-err" | tail -n +5 >"$name.vxi"
  if ! vxc "$name.vx" >/dev/null 2>&1; then
    echo "$name: vxc failed"
    return
  fi
  ./"$name.exe" <"$input" >"$name.run" 2>"$name.run-err"
  local run
  for run in vxi run; do
    if cmp -s "$name.expected" "$name.$run"; then
      echo "$name: $run ok"
    else
      echo "$name: $run differs"
      diff "$name.expected" "$name.$run" | head -20
    fi
    if [ -s "$name.$run-err" ]; then
      echo "$name: $run wrote on stderr:"
      head -5 "$name.$run-err"
    fi
  done
}
