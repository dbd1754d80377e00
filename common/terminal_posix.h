// What terminal_posix.cpp shares with the files of one POSIX system
// (terminal_linux.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "common/terminal.h"

namespace vx::terminal {

/// Reads up to `size` bytes to the end of `keys` (terminal_posix.cpp).
Input read_into(int fd, std::string& keys, std::size_t size);

/// Reads from the pipe `fd` the bytes up to and with the next line end into
/// `keys`, `result` telling how the read went; false when the system cannot
/// read so (the pipe is then read byte by byte). In the system's file.
bool read_line_from_pipe(int fd, std::string& keys, InputState& state, Input& result);

}  // namespace vx::terminal
