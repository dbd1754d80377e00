# Helpers for tests in a real terminal: a private tmux server with one 80x25
# window (TERM_SIZE="columns rows" for another size) that runs a command, or
# an interactive shell for job control; keys sent to it, its screen read back.
# Source it, then: term_start "command"; term_wait "text"; term_keys ...; term_end
#
# Every wait polls for what it waits for; its only limit is a deadline
# (TERM_PATIENCE seconds, well inside the test's time limit) after which the
# test fails and shows the screen, so that a busy machine only makes the
# test slower.

# Without tmux the test cannot run: status 77 marks it skipped.
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 77; }

TERM_SOCKET="vx-test-$$-$RANDOM"
TERM_SCRATCH=$(mktemp -d)
TERM_PATIENCE=${TERM_PATIENCE:-60}
trap 'tmux -L "$TERM_SOCKET" kill-server 2>/dev/null; rm -rf "$TERM_SCRATCH"' EXIT

fail() { echo "FAIL: $*"; echo "--- screen:"; term_screen; exit 1; }

# term_until WHAT COMMAND...: runs the command until it succeeds; fails the
# test with "never WHAT" after TERM_PATIENCE seconds.
term_until() {
  local what=$1 deadline=$((SECONDS + TERM_PATIENCE))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "never $what"
    sleep 0.05
  done
}

# Runs the command in the window; afterwards the window shows its exit status
# and whether the terminal is back in canonical mode with echo, then stays
# until the server is stopped.
term_start() {
  read -r columns rows <<<"${TERM_SIZE:-80 25}"
  tmux -L "$TERM_SOCKET" -f /dev/null new-session -d -x "$columns" -y "$rows" -s vx \
    "cd '$TERM_SCRATCH' && $1; echo \"EXIT=\$?\"; stty -a | tr ' ;' '\n\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' '; echo; exec sleep infinity"
  tmux -L "$TERM_SOCKET" set-option -t vx status off >/dev/null
}

# An interactive shell with job control in the window (prompt "$ "); run
# commands in it with term_keys "command" Enter, and end with term_shell_end.
term_shell() {
  read -r columns rows <<<"${TERM_SIZE:-80 25}"
  tmux -L "$TERM_SOCKET" -f /dev/null new-session -d -x "$columns" -y "$rows" -s vx \
    "cd '$TERM_SCRATCH' && PS1='$ ' exec bash --norc --noprofile --noediting -i"
  tmux -L "$TERM_SOCKET" set-option -t vx status off >/dev/null
  term_wait '$'
}

# In the shell of term_shell: the last command ended with this status and
# the terminal is back in canonical mode with echo.
term_shell_end() {
  term_keys "echo EXIT=\$?; stty -a | tr ' ;' '\n\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' '; echo" Enter
  term_expect_end "$1"
}

# Waits (up to 10 s) until the window's terminal is in the mode given as
# stty spells it: -icanon (key mode) or icanon.
term_wait_mode() {
  local tty
  tty=$(tmux -L "$TERM_SOCKET" display -p -t vx '#{pane_tty}')
  for _ in $(seq 1 100); do
    stty -F "$tty" -a | tr ' ' '\n' | grep -qx -- "$1" && return 0
    sleep 0.1
  done
  fail "the terminal never went to $1"
}

# Waits (up to 10 s) until a file exists in the scratch folder.
term_wait_file() {
  for _ in $(seq 1 100); do
    [ -e "$TERM_SCRATCH/$1" ] && return 0
    sleep 0.1
  done
  fail "$1 never came"
}

term_screen() { tmux -L "$TERM_SOCKET" capture-pane -p -t vx; }
term_screen_colors() { tmux -L "$TERM_SOCKET" capture-pane -p -e -t vx; }
term_keys() { tmux -L "$TERM_SOCKET" send-keys -t vx "$@"; }
term_row() { term_screen | sed -n "${1}p"; }

screen_shows() { term_screen | grep -qF -- "$1"; }
# Waits until the screen shows the text.
term_wait() { term_until "showed: $1" screen_shows "$1"; }

window_in_key_mode() {
  local tty
  tty=$(tmux -L "$TERM_SOCKET" display -p -t vx '#{pane_tty}') &&
    stty -F "$tty" -a | tr ' ' '\n' | grep -qx -- '-icanon'
}
# Waits until the window's terminal has left canonical mode: the program
# reads keys now, so that keys and signals sent from here on meet it there.
term_wait_key_mode() { term_until "went to key mode" window_in_key_mode; }

# Ends the window's server; the next term_start gets a server of its own.
term_stop() {
  tmux -L "$TERM_SOCKET" kill-server 2>/dev/null
  TERM_SOCKET="$TERM_SOCKET-next"
}

mode_line_shown() { term_screen | grep -qE '^-?icanon -?echo'; }
# The program ended with this status and gave the terminal back.
term_expect_end() {
  term_wait "EXIT=$1"
  # The mode line follows the status line: wait until it is there.
  term_until "showed the terminal mode" mode_line_shown
  term_screen | grep -q '^icanon echo' || fail "terminal mode not restored"
}
