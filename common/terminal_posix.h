// What terminal_posix.cpp shares with the files of one POSIX system
// (terminal_linux.cpp) and with the processes (process_posix.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "common/terminal.h"

namespace vx::terminal {

/// While a command runs (started by shell_run or start_program): SIGINT and
/// SIGQUIT reach this program's handler and are let go there, as system()
/// ignores them; the command's end tells whether they ended it. The handlers
/// stay set, and the child's exec sets them back to their defaults itself.
void note_command_running(bool running);

/// In a child about to exec: SIGINT and SIGQUIT at their defaults also when
/// this program was started with them ignored (exec keeps what is ignored).
/// Async-signal-safe, and safe in a child of vfork.
void interrupts_at_default();

/// Reads up to `size` bytes to the end of `keys` (terminal_posix.cpp).
Input read_into(int fd, std::string& keys, std::size_t size);

/// Copies what waits in the pipe `fd` into `state.peeked` without taking it
/// (waits for bytes; `result` kEnded at the end of input, kTimeout when
/// interrupted); false when the system cannot look into a pipe so (the pipe
/// is then read byte by byte). In the system's file.
bool peek_pipe(int fd, InputState& state, Input& result);

}  // namespace vx::terminal
