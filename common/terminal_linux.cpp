// The terminal on Linux, beside terminal_posix.cpp: a line read from a pipe
// in a few calls, with tee().
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/terminal_posix.h"

namespace vx::terminal {

// The bytes of a pipe up to and with the next line end, in three calls
// instead of one per byte: tee() copies what waits in the pipe into a pipe
// of our own without taking it, then exactly the line is read. False when
// tee() cannot do that here: from then on the pipe is read byte by byte.
bool read_line_from_pipe(int fd, std::string& keys, InputState& state, Input& result) {
  if (state.peek_read < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    state.peek_read = fds[0];
    state.peek_write = fds[1];
  }
  constexpr std::size_t kPeek = 4096;
  const ssize_t shown = ::tee(fd, state.peek_write, kPeek, 0);  // waits for bytes
  if (shown < 0) {
    if (errno != EINTR) return false;
    result = Input::kTimeout;
    return true;
  }
  if (shown == 0) {
    result = Input::kEnded;
    return true;
  }
  char seen[kPeek];
  std::size_t got = 0;
  while (got < static_cast<std::size_t>(shown)) {  // our own pipe is always emptied
    const ssize_t n = ::read(state.peek_read, seen + got, static_cast<std::size_t>(shown) - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const void* end = std::memchr(seen, '\n', got);
  const std::size_t line = end ? static_cast<std::size_t>(static_cast<const char*>(end) - seen) + 1 : got;
  do {
    result = read_into(fd, keys, line);
  } while (result == Input::kTimeout);
  return true;
}

}  // namespace vx::terminal
