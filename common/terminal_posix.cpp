// The host terminal on POSIX: termios, poll, signals, escape sequences
// (decoded by key_decoder.h). What only Linux has is in terminal_linux.cpp.
#include "common/terminal.h"

#include "common/terminal_posix.h"
#include "core/key_decoder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace vx::terminal {

namespace {

// Reached from the signal handlers, so kept here alone: the mode to give back
// and whether it is switched now, the key mode to take again after a stop,
// and what stdout (a terminal) needs at an interrupted end.
struct termios g_saved_mode;
struct termios g_key_mode;
volatile sig_atomic_t g_mode_switched = 0;
int g_key_mode_depth = 0;
volatile sig_atomic_t g_output_terminal = 0;
volatile sig_atomic_t g_attributes_set = 0;
volatile sig_atomic_t g_at_line_start = 0;
volatile sig_atomic_t g_continued = 0;
// This program's process (a child of vfork shares its memory and, until it
// execs, its handlers), and whether it waits for a command now.
pid_t g_program_pid = 0;
volatile sig_atomic_t g_command_running = 0;
// Bytes read ahead from stdin, a file, and not taken: given back at the end.
volatile sig_atomic_t g_unread_fd = -1;
volatile sig_atomic_t g_unread_count = 0;
// Lines served from the copy of stdin, a pipe, that still wait in it: taken
// out at the end (take_served_input, end_as_interrupted).
volatile sig_atomic_t g_served_fd = -1;
volatile sig_atomic_t g_served_count = 0;
// The signals given a handler of ours (a bit for each).
unsigned long g_caught = 0;
// The console's output not yet written, and the temporary files to remove.
std::atomic<const PendingOutput*> g_pending_output{nullptr};
constexpr std::size_t kTemporarySlots = 4, kTemporaryPathSize = 4096;
char g_temporary_paths[kTemporarySlots][kTemporaryPathSize];
volatile sig_atomic_t g_temporary_noted[kTemporarySlots] = {};

void write_all(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes += done;
    n -= static_cast<std::size_t>(done);
  }
}

// Whether this process may change the terminal's mode now: a process in the
// background would be stopped for it.
bool in_foreground() { return ::tcgetpgrp(STDIN_FILENO) == ::getpgrp(); }
// Whether the terminal on `fd` has this process in its foreground.
bool foreground_on(int fd) { return ::tcgetpgrp(fd) == ::getpgrp(); }

// A handler of ours run in a child of vfork before its exec (the signal came
// just as it was started): the child takes the signal as it would after the
// exec, at its default, and touches nothing of this program's.
bool in_started_child(int sig) {
  if (::getpid() == g_program_pid) return false;
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(sig, &default_action, nullptr);
  ::kill(::getpid(), sig);  // comes once the handler returns
  return true;
}

extern "C" void on_signal(int sig) {
  if (in_started_child(sig)) return;
  if (g_command_running && (sig == SIGINT || sig == SIGQUIT)) return;
  end_as_interrupted(sig);
}
// A file-size limit reached: the write returns EFBIG, a failure like any.
extern "C" void on_file_size_limit(int) {}

// `block_others`: every other signal waits while the handler runs (an end
// is not ended again halfway by another signal).
void install(int sig, void (*handler)(int), bool block_others = false) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  if (block_others) sigfillset(&sa.sa_mask);
  else sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

// A signal the program was started with ignored (nohup, a job in the
// background of a shell without job control, SIGPIPE ignored) stays ignored.
void install_unless_ignored(int sig, void (*handler)(int), bool block_others = false) {
  struct sigaction now {};
  if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return;
  install(sig, handler, block_others);
  g_caught |= 1ul << sig;
}

// What the program was served from the copy of a pipe and still waits in
// it, read out at an end by a signal: in pieces, and never waiting (someone
// else may have read the pipe).
void take_served_at_end() {
  char piece[4096];
  long count = g_served_count;
  while (count > 0) {
    struct pollfd ready {g_served_fd, POLLIN, 0};
    if (::poll(&ready, 1, 0) != 1) return;
    const ssize_t n = ::read(g_served_fd, piece, std::min<std::size_t>(sizeof piece, static_cast<std::size_t>(count)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    count -= n;
  }
}

void note_served_input(int fd, std::size_t count) {
  g_served_count = 0;  // never a count for another descriptor
  g_served_fd = fd;
  g_served_count = static_cast<sig_atomic_t>(count);
}

// The next line of the copy of a pipe (or what is left of it, a line not yet
// ended), served without a system call: the bytes stay in the pipe until
// take_served_input. A stop (Ctrl-Z) leaves them there too: nobody else
// reads the pipe of a stopped job, which goes on where it was.
Input serve_line(int fd, std::string& keys, InputState& state) {
  const std::string_view seen = std::string_view(state.peeked).substr(state.peeked_from);
  const std::size_t end = seen.find('\n');
  const std::size_t line = end == std::string_view::npos ? seen.size() : end + 1;
  keys.append(seen.substr(0, line));
  state.peeked_from += line;
  note_served_input(fd, state.served_in_pipe());
  return Input::kRead;
}

// The console's output that waits in its buffer, written to stdout; true
// when there was any.
bool write_pending_output() {
  const PendingOutput* pending = g_pending_output.load(std::memory_order_acquire);
  if (!pending) return false;
  const char* data = pending->data.load(std::memory_order_acquire);
  const std::size_t size = pending->size.load(std::memory_order_acquire);
  const std::size_t written = pending->written.load(std::memory_order_acquire);
  if (!data || written >= size) return false;
  write_all(STDOUT_FILENO, data + written, size - written);
  return true;
}

// Ctrl-Z: the shell gets the terminal in its own mode, then the program stops
// as it would without a handler; the handler goes on when it is continued.
extern "C" void on_stop(int) {
  const int saved_errno = errno;
  if (in_started_child(SIGTSTP)) return;
  if (g_mode_switched && in_foreground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  if (g_output_terminal && g_attributes_set) write_all(STDOUT_FILENO, "\x1b[0m", 4);
  install(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Continued (on_continue has run): stop the same way next time.
  install(SIGTSTP, on_stop);
  errno = saved_errno;
}

// Continued after any stop: the key mode again when it was on and the
// program is in the foreground (else a read stops it until it is).
extern "C" void on_continue(int) {
  const int saved_errno = errno;
  if (in_started_child(SIGCONT)) return;
  if (g_mode_switched && in_foreground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode);
  g_continued = 1;
  errno = saved_errno;
}

bool readable(int fd, int timeout_ms) {
  struct pollfd p {fd, POLLIN, 0};
  for (;;) {
    int rc = ::poll(&p, 1, timeout_ms);
    if (rc < 0 && errno == EINTR && !g_continued) continue;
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
bool is_terminal(int fd) { return ::isatty(fd) == 1; }

void install_signal_handlers() {
  g_program_pid = ::getpid();
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) install_unless_ignored(sig, on_signal, true);
  install_unless_ignored(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
  g_caught |= 1ul << SIGCONT;
  // Caught, not ignored: a program started later gets the default again.
  install_unless_ignored(SIGXFSZ, on_file_size_limit);
}

void note_command_running(bool running) { g_command_running = running; }

void interrupts_at_default() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int sig : {SIGINT, SIGQUIT})
    if (!(g_caught & (1ul << sig))) ::sigaction(sig, &default_action, nullptr);
}

void end_as_interrupted(int sig, bool line_end) {
  // Nothing on the way stops the program (a write to or a mode change of a
  // terminal whose foreground is another's): it ends at once.
  install(SIGTTOU, SIG_IGN);
  const bool wrote_pending = write_pending_output();
  for (std::size_t i = 0; i < kTemporarySlots; ++i)
    if (g_temporary_noted[i]) ::unlink(g_temporary_paths[i]);
  if (g_output_terminal && foreground_on(STDOUT_FILENO)) {
    // The pending text may have left the colours set and the cursor
    // anywhere on its line.
    if (g_attributes_set || wrote_pending) write_all(STDOUT_FILENO, "\x1b[0m", 4);
    if (line_end || wrote_pending || !g_at_line_start) write_all(STDOUT_FILENO, "\r\n", 2);
  } else if (g_mode_switched && in_foreground()) {
    // Keys were being typed at the terminal while stdout goes elsewhere:
    // the line end goes to the terminal itself.
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
      write_all(tty, "\r\n", 2);
      ::close(tty);
    }
  }
  // In the background the shell has given the terminal its own mode.
  if (g_mode_switched && in_foreground()) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  if (g_unread_count > 0) ::lseek(g_unread_fd, -static_cast<off_t>(g_unread_count), SEEK_CUR);
  take_served_at_end();
  _exit(128 + sig);
}

bool flush_at_line_end() { return true; }

void note_pending_output(const PendingOutput* pending) { g_pending_output.store(pending, std::memory_order_release); }

void note_temporary_file(const std::string& path) {
  if (path.size() >= kTemporaryPathSize) return;
  for (std::size_t i = 0; i < kTemporarySlots; ++i) {
    if (g_temporary_noted[i]) continue;
    std::memcpy(g_temporary_paths[i], path.c_str(), path.size() + 1);
    g_temporary_noted[i] = 1;  // only once the name is whole
    return;
  }
}

void forget_temporary_file(const std::string& path) {
  for (std::size_t i = 0; i < kTemporarySlots; ++i)
    if (g_temporary_noted[i] && path == g_temporary_paths[i]) g_temporary_noted[i] = 0;
}

void note_unread_input(int fd, long count) {
  g_unread_count = 0;  // never a count for another file's offset
  g_unread_fd = fd;
  g_unread_count = static_cast<sig_atomic_t>(count);
}

void note_output(bool attributes_set, bool at_line_start) {
  g_output_terminal = 1;
  g_attributes_set = attributes_set;
  g_at_line_start = at_line_start;
}

bool take_continued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

bool size(int fd, int& columns, int& rows) {
  struct winsize ws {};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  return true;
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
  g_key_mode = mode;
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

// Reads up to `size` bytes to the end of `keys`.
Input read_into(int fd, std::string& keys, std::size_t size) {
  const std::size_t had = keys.size();
  keys.resize(had + size);
  const ssize_t n = ::read(fd, keys.data() + had, size);
  keys.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  if (n > 0) return Input::kRead;
  if (n < 0 && errno == EINTR) return Input::kTimeout;  // a stop and fg, say: read again
  return Input::kEnded;
}

InputState::~InputState() {
  if (peek_read >= 0) ::close(peek_read);
  if (peek_write >= 0) ::close(peek_write);
}

Input read_input(int fd, bool terminal, int timeout_ms, std::string& keys, Want want, InputState& state) {
  if (terminal) {
    if (!readable(fd, timeout_ms)) return Input::kTimeout;
    const int byte = read_one(fd);
    if (byte < 0) return Input::kEnded;
    keys += decode_key(byte, [fd] { return next_in_sequence(fd); });
    return Input::kRead;
  }
  using Kind = InputState::Kind;
  if (state.kind == Kind::kUnknown) {
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    state.kind = known && S_ISREG(st.st_mode)    ? Kind::kFile
                 : known && S_ISFIFO(st.st_mode) ? Kind::kPipe
                                                 : Kind::kStream;
  }
  // A line of a pipe comes from the copy of what waits there while it holds
  // one; anything else reads the pipe, which must not hold what was served.
  if (state.kind == Kind::kPipe && want == Want::kLine && !state.may_wait()) return serve_line(fd, keys, state);
  take_served_input(fd, state);
  // A file is read without waiting; anything else waits, for as long as the
  // limit says (without one, the read itself waits).
  if (state.kind != Kind::kFile && timeout_ms >= 0 && !readable(fd, timeout_ms)) return Input::kTimeout;
  if (state.kind == Kind::kFile) return read_into(fd, keys, 64 * 1024);
  if (state.kind == Kind::kPipe && want == Want::kLine) {
    Input result;
    if (peek_pipe(fd, state, result)) return result == Input::kRead ? serve_line(fd, keys, state) : result;
    state.kind = Kind::kStream;
  }
  return read_into(fd, keys, 1);
}

bool serve_whole_line(int fd, std::string& line, InputState& state) {
  if (state.kind != InputState::Kind::kPipe || state.may_wait()) return false;
  const char* from = state.peeked.data() + state.peeked_from;
  // A line end is there: peeked_from stands before the last one.
  const char* end = static_cast<const char*>(std::memchr(from, '\n', state.peeked_lines - state.peeked_from));
  line.append(from, static_cast<std::size_t>(end - from));
  state.peeked_from += static_cast<std::size_t>(end - from) + 1;
  note_served_input(fd, state.served_in_pipe());
  return true;
}

// One read takes what was served: into the copy itself, which is forgotten
// after it. It waits for nothing, as the bytes are in the pipe, unless
// someone else read the pipe meanwhile: then it takes what stands there now
// (as any two readers of one pipe share its bytes), and the copy no longer
// told what comes. A signal that ends the program between the note below
// and that read leaves the lines in the pipe; so does SIGKILL at any time:
// the next reader then reads them again.
void take_served_input(int fd, InputState& state) {
  const std::size_t served = state.served_in_pipe();
  if (served > 0) {
    note_served_input(fd, 0);
    while (::read(fd, state.peeked.data(), served) < 0 && errno == EINTR) {
    }
  }
  state.forget_peeked();
}

bool give_back_input(int fd, std::size_t unread, InputState& state) {
  if (!state.gives_back()) return false;
  return unread == 0 || ::lseek(fd, -static_cast<off_t>(unread), SEEK_CUR) >= 0;
}

long long write_output(int fd, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return n;
    if (errno != EINTR) {
      // Left non-blocking by another program: wait until it takes more.
      struct pollfd ready {fd, POLLOUT, 0};
      ::poll(&ready, 1, -1);
    }
  }
}

bool is_pipe(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// The controlling terminal, opened once (-1: there is none).
int controlling_terminal() {
  static const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  return tty;
}

bool query_cursor(int& row, int& col, std::string& typed_ahead) {
  const int fd = controlling_terminal();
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
  // The report is read as it comes, each piece within a short time: first
  // as many bytes as the shortest report has ("\x1b[1;1R"), then one by
  // one, so that no byte behind the report is ever taken.
  char piece[6];
  std::size_t have = 0, used = 0;
  const auto next_byte = [&]() -> int {
    if (used == have) {
      if (!readable(fd, 250)) return -1;
      ssize_t n;
      do n = ::read(fd, piece, have == 0 && used == 0 ? sizeof piece : 1);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return -1;
      have = static_cast<std::size_t>(n);
      used = 0;
    }
    return static_cast<unsigned char>(piece[used++]);
  };
  const bool answered = ::write(fd, "\x1b[6n", 4) == 4 && read_cursor_report(next_byte, row, col, typed_ahead);
  if (switched) ::tcsetattr(fd, TCSANOW, &saved);
  if (!stdin_is_terminal()) typed_ahead.clear();  // those bytes were no keys of ours
  return answered;
}

void write_tty(std::string_view bytes) {
  const int tty = controlling_terminal();
  if (tty >= 0) write_all(tty, bytes.data(), bytes.size());
}

}  // namespace vx::terminal
