// The keys a VT terminal sends as escape sequences (a POSIX terminal; a
// Windows console's input when it is no console but a stream of bytes), as
// the keyboard hands them to the console: a character, or NUL and the DOS
// scan code for arrows and function keys. A pure piece, tested on every host.
#pragma once

#include <functional>
#include <string>

namespace vx::terminal {

/// The key that begins with the byte `first`; `next_byte` gives the next
/// byte of a sequence, or -1 when none comes at once (a lone ESC key).
/// Returns "" for a sequence that names no key.
std::string decode_key(int first, const std::function<int()>& next_byte);

}  // namespace vx::terminal
