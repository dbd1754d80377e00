// The keys a VT terminal sends as escape sequences (a POSIX terminal, the
// terminal in the browser page; a Windows console's input when it is no
// console but a stream of bytes), as the keyboard hands them to the console:
// a character, or NUL and the DOS scan code for arrows and function keys;
// and the terminal's cursor position report. A pure piece, tested on every
// host.
#pragma once

#include <functional>
#include <string>

namespace vx::terminal {

/// The key that begins with the byte `first`; `next_byte` gives the next
/// byte of a sequence, or -1 when none comes at once (a lone ESC key).
/// Returns "" for a sequence that names no key.
std::string decode_key(int first, const std::function<int()>& next_byte);

/// Reads the terminal's cursor position report (ESC [ row ; col R) after the
/// request was sent; `next_byte` gives the next byte, or -1 when none comes
/// within a short time. Bytes before the report's ESC were typed: they are
/// appended to `typed_ahead`. False when no valid report came.
bool read_cursor_report(const std::function<int()>& next_byte, int& row, int& col,
                        std::string& typed_ahead);

}  // namespace vx::terminal
