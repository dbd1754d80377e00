# Helpers for tests in a real terminal: a private tmux server with one 80x25
# window that runs a command, keys sent to it, and its screen read back.
# Source it, then: term_start "command"; term_wait "text"; term_keys ...; term_end
#
# Every wait polls for what it waits for; its only limit is a deadline
# (TERM_PATIENCE seconds, well inside the test's time limit) after which the
# test fails and shows the screen, so that a busy machine only makes the
# test slower.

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
  tmux -L "$TERM_SOCKET" -f /dev/null new-session -d -x 80 -y 25 -s vx \
    "cd '$TERM_SCRATCH' && $1; echo \"EXIT=\$?\"; stty -a | tr ' ;' '\n\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' '; echo; exec sleep infinity"
  tmux -L "$TERM_SOCKET" set-option -t vx status off >/dev/null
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
