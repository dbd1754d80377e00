// The host terminal: input modes, the cursor position report, key decoding
// and the signal handlers that give the terminal back. One file per host
// (terminal_posix.cpp knows termios, terminal_web.cpp the terminal in the
// browser page), the reading of key sequences shared (key_decoding.cpp);
// everything else talks to the Console.
#pragma once

#include <string>

namespace vx::terminal {

bool stdout_is_terminal();
bool stdin_is_terminal();

/// Installs SIGINT/SIGTERM handlers that restore the terminal's input mode
/// and exit with 130/143.
void install_signal_handlers();

/// Switches stdin to non-canonical mode without echo (signals stay on), and
/// back. Nested calls are counted; only the outermost switches.
void enter_key_mode();
void leave_key_mode();

/// Restores the input mode if it is switched; safe to call at any end.
void restore();

/// Waits until `fd` is readable or `timeout_ms` passed (-1: no limit).
/// True when readable.
bool wait_readable(int fd, int timeout_ms);

/// Reads one byte from `fd`: the byte, or -1 at end of input.
int read_byte(int fd);

/// Asks the terminal for the cursor position (standard report, short
/// timeout). Bytes typed ahead are appended to `typed_ahead`. False when no
/// answer came.
bool query_cursor(int& row, int& col, std::string& typed_ahead);

/// Reads a cursor position report (ESC [ row ; col R) from `fd`, within a
/// short timeout; bytes before its ESC are appended to `typed_ahead`. For
/// the hosts' query_cursor, after they sent the request.
bool read_cursor_report(int fd, int& row, int& col, std::string& typed_ahead);

/// Reads one key in key mode from `fd`, starting with the byte `first`
/// already read: a character, or NUL and a scan code for arrows and function
/// keys. Returns "" for a sequence that names no key.
std::string decode_key(int fd, int first);

}  // namespace vx::terminal
