#!/usr/bin/env bash
# Ctrl-C while vxc waits for its linker: vxc ends with status 130 as the
# linker does, and no line after the key says that the link succeeded. The
# key comes during the linker's own pause before it writes the executable.
set -u
bin=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
printf 'ECHOLN hello\nEND\n' > "$TERM_SCRATCH/hello.vx"
term_start "unset VX_FAST; $bin/vxc hello.vx"
term_wait "Creating executable"
sleep 0.3
term_keys C-c
term_expect_end 130
# Nothing stands between the linker's last line and the status line.
[ "$(term_screen | grep -A1 'Creating executable' | tail -1)" = "EXIT=130" ] || fail "a line follows the interrupt"
echo PASS
