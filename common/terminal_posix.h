// What terminal_posix.cpp shares with the files of one POSIX system
// (terminal_linux.cpp) and with the processes (process_posix.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "common/terminal.h"

namespace vx::terminal {

/// In a child about to exec: every signal that install_signal_handlers gave
/// a handler of ours is back at its default (those it left ignored stay
/// so). Async-signal-safe, and safe in a child of vfork.
void reset_caught_signals();

/// Reads up to `size` bytes to the end of `keys` (terminal_posix.cpp).
Input read_into(int fd, std::string& keys, std::size_t size);

/// Copies what waits in the pipe `fd` into `state.peeked` without taking it
/// (waits for bytes; `result` kEnded at the end of input, kTimeout when
/// interrupted); false when the system cannot look into a pipe so (the pipe
/// is then read byte by byte). In the system's file.
bool peek_pipe(int fd, InputState& state, Input& result);

}  // namespace vx::terminal
