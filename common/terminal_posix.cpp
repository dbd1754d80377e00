// The host terminal on POSIX: termios, poll, escape sequences (decoded by
// key_decoder.h). (console_key belongs to the Windows console.)
#include "common/terminal.h"

#include "common/key_decoder.h"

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

// The byte after ESC, if it comes within a moment (a key sequence arrives at
// once; a lone ESC key does not continue).
int next_in_sequence(int fd) { return readable(fd, 30) ? read_one(fd) : -1; }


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

Input read_input(int fd, bool terminal, int timeout_ms, std::string& keys) {
  if (!readable(fd, timeout_ms)) return Input::kTimeout;
  const int byte = read_one(fd);
  if (byte < 0) return Input::kEnded;
  if (terminal) keys += decode_key(byte, [fd] { return next_in_sequence(fd); });
  else keys.push_back(static_cast<char>(byte));
  return Input::kRead;
}

long long write_output(int fd, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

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
  bool answered = false;
  if (::write(fd, "\x1b[6n", 4) == 4) {
    std::string reply;
    // The report is ESC [ row ; col R; anything before the ESC was typed.
    while (readable(fd, 250)) {
      int c = read_one(fd);
      if (c < 0) break;
      if (reply.empty() && c != 0x1b) {
        typed_ahead.push_back(static_cast<char>(c));
        continue;
      }
      reply.push_back(static_cast<char>(c));
      if (c == 'R') {
        int r = 0, k = 0;
        if (std::sscanf(reply.c_str(), "\x1b[%d;%dR", &r, &k) == 2) {
          row = r;
          col = k;
          answered = true;
        }
        break;
      }
      if (reply.size() > 32) break;
    }
  }
  if (switched) ::tcsetattr(fd, TCSANOW, &saved);
  ::close(fd);
  if (!stdin_is_terminal()) typed_ahead.clear();  // those bytes were no keys of ours
  return answered;
}

}  // namespace vx::terminal
