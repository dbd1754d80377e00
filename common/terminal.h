// The host terminal: input modes, the cursor position report, key decoding
// and the signal handlers that give the terminal back. One file per host
// (terminal_posix.cpp knows termios, terminal_web.cpp the terminal in the
// browser page), the reading of key sequences shared (key_decoding.cpp);
// everything else talks to the Console.
#pragma once

#include <string>
#include <string_view>

namespace vx::terminal {

bool stdout_is_terminal();
bool stdin_is_terminal();

/// Installs the signal handlers. SIGINT, SIGQUIT, SIGTERM and SIGHUP end the
/// program as end_as_interrupted does. SIGTSTP gives the terminal its own
/// input mode back before the program stops; SIGCONT takes the key mode
/// again (when it was on) and is reported by take_continued(). A signal
/// ignored at start stays ignored.
void install_signal_handlers();

/// Ends the program after a signal (or a command that a signal ended): the
/// terminal's input mode restored, and on a terminal the text attributes
/// reset and a line end when the cursor is not at the start of a line (or
/// `line_end` is set: a command wrote last), so that the shell's prompt
/// starts on a line of its own. Exit status 128 + `signal`.
/// Async-signal-safe.
[[noreturn]] void end_as_interrupted(int signal, bool line_end = false);

/// What end_as_interrupted must put right on stdout, a terminal: whether
/// text attributes were set, and whether the cursor stands at the start of a
/// line. The console tells after every write.
void note_output(bool attributes_set, bool at_line_start);

/// True once after the program was stopped and continued (SIGCONT) since
/// the last call: the terminal's cursor and colours may have changed.
bool take_continued();

/// The terminal's size on `fd`; false when `fd` is no terminal or tells none.
bool size(int fd, int& columns, int& rows);

/// Switches stdin to non-canonical mode without echo (signals stay on), and
/// back. Nested calls are counted; only the outermost switches.
void enter_key_mode();
void leave_key_mode();

/// Restores the input mode if it is switched; safe to call at any end.
void restore();

/// Waits until `fd` is readable or `timeout_ms` passed (-1: no limit).
/// True when readable; false also when the program was continued after a
/// stop meanwhile (see take_continued).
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

/// Writes `bytes` to the controlling terminal (not to stdout): the echo of a
/// typed line when stdout is no terminal. Nothing happens without one.
void write_tty(std::string_view bytes);

}  // namespace vx::terminal
