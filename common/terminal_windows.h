// What only the Windows console has, beside terminal.h: the keys of its
// input events (terminal_windows.cpp).
#pragma once

#include <string>

namespace vx::terminal {

/// The key a console key event gives: its character in UTF-8
/// (`character` a UTF-16 unit, 0 for none), else NUL and the DOS scan code
/// of the virtual key `virtual_key`; "" for a key DOS gave no code for.
std::string console_key(unsigned virtual_key, unsigned character);

}  // namespace vx::terminal
