// The host terminal on POSIX: termios, poll, the signal handlers.
#include "common/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::terminal {

namespace {

// Reached from the signal handlers, so kept here alone: the mode to give back
// and whether it is switched now.
struct termios g_saved_mode;
volatile sig_atomic_t g_mode_switched = 0;
int g_key_mode_depth = 0;

extern "C" void on_signal(int sig) {
  if (g_mode_switched) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  _exit(128 + sig);
}

bool readable(int fd, int timeout_ms) {
  struct pollfd p {fd, POLLIN, 0};
  for (;;) {
    int rc = ::poll(&p, 1, timeout_ms);
    if (rc < 0 && errno == EINTR) continue;
    return rc > 0;
  }
}

int read_one(int fd) {
  unsigned char c;
  for (;;) {
    ssize_t n = ::read(fd, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

void install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
}

void enter_key_mode() {
  if (g_key_mode_depth++ > 0 || !stdin_is_terminal()) return;
  struct termios mode;
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  g_saved_mode = mode;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  g_mode_switched = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

void leave_key_mode() {
  if (g_key_mode_depth == 0 || --g_key_mode_depth > 0) return;
  restore();
}

void restore() {
  if (g_mode_switched) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    g_mode_switched = 0;
  }
  g_key_mode_depth = 0;
}

bool wait_readable(int fd, int timeout_ms) { return readable(fd, timeout_ms); }

int read_byte(int fd) { return read_one(fd); }

bool query_cursor(int& row, int& col, std::string& typed_ahead) {
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct termios saved, mode;
  bool switched = false;
  if (::tcgetattr(fd, &saved) == 0) {
    mode = saved;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    switched = ::tcsetattr(fd, TCSANOW, &mode) == 0;
  }
  const bool answered =
      ::write(fd, "\x1b[6n", 4) == 4 && read_cursor_report(fd, row, col, typed_ahead);
  if (switched) ::tcsetattr(fd, TCSANOW, &saved);
  ::close(fd);
  if (!stdin_is_terminal()) typed_ahead.clear();  // those bytes were no keys of ours
  return answered;
}

}  // namespace vx::terminal
