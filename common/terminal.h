// The host terminal: input modes, the cursor position, keys, writing to it,
// and the handlers that give the terminal back when the program is
// interrupted. One implementation per host: terminal_posix.cpp (termios and
// escape sequences), terminal_windows.cpp (the Windows console); everything
// else talks to the Console.
#pragma once

#include <cstddef>
#include <string>

namespace vx::terminal {

/// True when stdout is a terminal that takes the escape sequences the
/// console draws with (Windows: a console in which virtual terminal
/// processing could be switched on).
bool stdout_is_terminal();
bool stdin_is_terminal();

/// Installs SIGINT/SIGTERM handlers (Windows: Ctrl-C and Ctrl-Break) that
/// restore the terminal's modes and exit with 130/143.
void install_signal_handlers();

/// Switches stdin to non-canonical mode without echo (signals stay on), and
/// back. Nested calls are counted; only the outermost switches.
void enter_key_mode();
void leave_key_mode();

/// Restores the input mode if it is switched; safe to call at any end.
void restore();

/// What a read of the input gave.
enum class Input { kRead, kTimeout, kEnded };

/// Waits up to `timeout_ms` (-1: no limit) for input on `fd` and appends it
/// to `keys`. `terminal` (stdin is the terminal, in key mode): one key, a
/// character (UTF-8) or NUL and the DOS scan code for arrows and function
/// keys, nothing for input that names no key; else one byte.
Input read_input(int fd, bool terminal, int timeout_ms, std::string& keys);

/// Writes bytes (UTF-8 text and escape sequences) to `fd`, the terminal or
/// a pipe or file: the number written, or -1.
long long write_output(int fd, const char* data, std::size_t size);

/// Asks the terminal for the cursor position (POSIX: the standard report,
/// short timeout). Bytes typed ahead are appended to `typed_ahead`. False
/// when no answer came.
bool query_cursor(int& row, int& col, std::string& typed_ahead);

/// Windows: the key a console key event gives: its character in UTF-8
/// (`character` a UTF-16 unit, 0 for none), else NUL and the DOS scan code
/// of the virtual key `virtual_key`; "" for a key DOS gave no code for.
std::string console_key(unsigned virtual_key, unsigned character);

}  // namespace vx::terminal
