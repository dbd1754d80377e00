// The terminal in the browser page. The page's script (web/page/worker.js)
// keeps the keys typed into the page's terminal and says whether this run's
// output goes to it (Module.vxHost); what the console writes to stdout goes
// there as written, escape sequences and all. The page's terminal has no
// line discipline: keys always come one by one without echo, so there is no
// input mode to switch and no signal that must give one back.
#include "common/terminal.h"

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <cstdlib>

#include "core/key_decoder.h"

// The page's side, in JavaScript.
EM_JS(int, vx_web_is_terminal, (), { return Module["vxHost"].terminal ? 1 : 0; });
// 1 when a key byte waits, or when the input has ended (the next read says so).
EM_JS(int, vx_web_key_ready, (), { return Module["vxHost"].keyReady() ? 1 : 0; });
// Sleeps until a key comes or `timeout_ms` passed (-1: no limit); 1 for a key.
// The blocking bundle's worker waits where it is; the other gives the
// worker back to the browser meanwhile (Asyncify).
#ifdef VX_WEB_BLOCKING
EM_JS(int, vx_web_wait_key, (int timeout_ms), { return Module["vxHost"].waitKey(timeout_ms) ? 1 : 0; });
#else
EM_ASYNC_JS(int, vx_web_wait_key, (int timeout_ms), {
  return (await Module["vxHost"].waitKey(timeout_ms)) ? 1 : 0;
});
#endif
// The next key byte, or -1 at the end of the input.
EM_JS(int, vx_web_read_key, (), { return Module["vxHost"].readKey(); });
// 1 when the page has more output to show than it should hold.
EM_JS(int, vx_web_output_full, (), { return Module["vxHost"].outputFull() ? 1 : 0; });
// Sleeps until the page has shown most of the output sent to it.
#ifdef VX_WEB_BLOCKING
EM_JS(void, vx_web_wait_output, (), { Module["vxHost"].waitOutput(); });
#else
EM_ASYNC_JS(void, vx_web_wait_output, (), { await Module["vxHost"].waitOutput(); });
#endif

namespace vx::terminal {

namespace {

// True when a key byte (or the end of the input) is there within `timeout_ms`.
bool key_within(int timeout_ms) {
  if (vx_web_key_ready()) return true;
  return timeout_ms != 0 && vx_web_wait_key(timeout_ms) != 0;
}

// The byte after ESC, if it comes within a moment (a key sequence arrives at
// once; a lone ESC key does not continue).
int next_in_sequence() { return key_within(30) ? vx_web_read_key() : -1; }

}  // namespace

bool stdout_is_terminal() { return vx_web_is_terminal() != 0; }
bool stdin_is_terminal() { return vx_web_is_terminal() != 0; }
bool is_terminal(int fd) { return fd <= STDERR_FILENO && vx_web_is_terminal() != 0; }
// The output of a run that is not the page's terminal is collected as text.
bool is_pipe(int fd) { return fd <= STDERR_FILENO && vx_web_is_terminal() == 0; }

// No signals reach a program in the page: Stop ends its worker outright.
void install_signal_handlers() {}
void end_as_interrupted(int signal, bool /*line_end*/) { std::_Exit(128 + signal); }
void note_output(bool, bool) {}
// The page's files live in its memory and go with the run.
bool flush_at_line_end() { return false; }

void note_pending_output(const PendingOutput*) {}
void note_temporary_file(const std::string&) {}
void forget_temporary_file(const std::string&) {}
bool take_continued() { return false; }

// The page's terminal is 80x25, as the console's screen.
bool size(int /*fd*/, int& columns, int& rows) {
  columns = 80;
  rows = 25;
  return true;
}

void enter_key_mode() {}
void leave_key_mode() {}
void restore() {}

// The page's keys come one at a time: nothing is read ahead, nothing needs
// giving back.
InputState::~InputState() = default;

bool give_back_input(int, std::size_t unread, InputState&) { return unread == 0; }

void take_served_input(int, InputState&) {}

bool serve_whole_line(int, std::string&, InputState&) { return false; }

void note_unread_input(int, long) {}

Input read_input(int /*fd*/, bool terminal, int timeout_ms, std::string& keys, Want, InputState&) {
  if (!key_within(timeout_ms)) return Input::kTimeout;
  const int byte = vx_web_read_key();
  if (byte < 0) return Input::kEnded;
  if (terminal) keys += decode_key(byte, [] { return next_in_sequence(); });
  else keys.push_back(static_cast<char>(byte));
  return Input::kRead;
}

// The output goes to the page as written; a program that writes faster than
// the page shows it waits here, as on a terminal that is slower than the
// program: the page never holds more than a little.
long long write_output(int fd, const char* data, std::size_t size) {
  const long long written = ::write(fd, data, size);
  if (vx_web_output_full()) vx_web_wait_output();
  return written;
}

// The page's terminal answers the standard request like any other.
bool query_cursor(int& row, int& col, std::string& typed_ahead) {
  if (::write(STDOUT_FILENO, "\x1b[6n", 4) != 4) return false;
  return read_cursor_report([] { return key_within(250) ? vx_web_read_key() : -1; }, row, col,
                            typed_ahead);
}

// Keys come from the page's terminal only in a run whose output goes there
// too: there is no other terminal to echo to.
void write_tty(std::string_view) {}

}  // namespace vx::terminal
