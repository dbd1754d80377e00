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

// The page's side, in JavaScript.
EM_JS(int, vx_web_is_terminal, (), { return Module["vxHost"].terminal ? 1 : 0; });
// 1 when a key byte waits, or when the input has ended (the next read says so).
EM_JS(int, vx_web_key_ready, (), { return Module["vxHost"].keyReady() ? 1 : 0; });
// Sleeps until a key comes or `timeout_ms` passed (-1: no limit); 1 for a key.
EM_ASYNC_JS(int, vx_web_wait_key, (int timeout_ms), {
  return (await Module["vxHost"].waitKey(timeout_ms)) ? 1 : 0;
});
// The next key byte, or -1 at the end of the input.
EM_JS(int, vx_web_read_key, (), { return Module["vxHost"].readKey(); });

namespace vx::terminal {

bool stdout_is_terminal() { return vx_web_is_terminal() != 0; }
bool stdin_is_terminal() { return vx_web_is_terminal() != 0; }

// No signals reach a program in the page: Stop ends its worker outright.
void install_signal_handlers() {}
void end_as_interrupted(int signal, bool /*line_end*/) { std::_Exit(128 + signal); }
void note_output(bool, bool) {}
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

// Keys come from the page's terminal only in a run whose output goes there
// too: there is no other terminal to echo to.
void write_tty(std::string_view) {}

bool wait_readable(int /*fd*/, int timeout_ms) {
  if (vx_web_key_ready()) return true;
  if (timeout_ms == 0) return false;
  return vx_web_wait_key(timeout_ms) != 0;
}

int read_byte(int /*fd*/) { return vx_web_read_key(); }

// The page's terminal answers the standard request like any other.
bool query_cursor(int& row, int& col, std::string& typed_ahead) {
  if (::write(STDOUT_FILENO, "\x1b[6n", 4) != 4) return false;
  return read_cursor_report(STDIN_FILENO, row, col, typed_ahead);
}

}  // namespace vx::terminal
