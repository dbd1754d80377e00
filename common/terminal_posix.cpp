// The host terminal on POSIX: termios, poll, escape sequences.
// (console_key belongs to the Windows console and is not here.)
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

// The byte after ESC, if it comes within a moment (a key sequence arrives at
// once; a lone ESC key does not continue).
int next_in_sequence(int fd) { return readable(fd, 30) ? read_one(fd) : -1; }

std::string scan_key(int code) { return std::string(1, '\0') + static_cast<char>(code); }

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
  if (terminal) keys += decode_key(fd, byte);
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

std::string decode_key(int fd, int first) {
  if (first == 0x7f) return std::string(1, '\b');  // the backspace key
  if (first != 0x1b) return std::string(1, static_cast<char>(first));
  int second = next_in_sequence(fd);
  if (second < 0) return std::string(1, '\x1b');
  if (second == 'O') {  // SS3: F1 to F4, Home, End
    switch (next_in_sequence(fd)) {
      case 'P': return scan_key(59);
      case 'Q': return scan_key(60);
      case 'R': return scan_key(61);
      case 'S': return scan_key(62);
      case 'H': return scan_key(71);
      case 'F': return scan_key(79);
      default: return "";
    }
  }
  if (second != '[') return "";
  // CSI: parameters, then a final byte in 0x40..0x7e.
  int number = 0, c;
  for (;;) {
    c = next_in_sequence(fd);
    if (c < 0) return "";
    if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    else if (c >= 0x40 && c <= 0x7e) break;
    if (number > 1000) number = 1000;
  }
  switch (c) {
    case 'A': return scan_key(72);
    case 'B': return scan_key(80);
    case 'C': return scan_key(77);
    case 'D': return scan_key(75);
    case 'H': return scan_key(71);
    case 'F': return scan_key(79);
    case '~':
      switch (number) {
        case 1: case 7: return scan_key(71);
        case 2: return scan_key(82);
        case 3: return scan_key(83);
        case 4: case 8: return scan_key(79);
        case 5: return scan_key(73);
        case 6: return scan_key(81);
        case 11: case 12: case 13: case 14: case 15: return scan_key(59 + number - 11);
        case 17: case 18: case 19: case 20: case 21: return scan_key(64 + number - 17);
        case 23: return scan_key(133);
        case 24: return scan_key(134);
        default: return "";
      }
    default: return "";
  }
}

}  // namespace vx::terminal
