// The terminal on Linux, beside terminal_posix.cpp: what waits in a pipe
// seen with tee().
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/terminal_posix.h"

namespace vx::terminal {

// tee() copies what waits in the pipe into a pipe of our own without taking
// it; the copy is read from there at once, so our own pipe is always empty.
bool peek_pipe(int fd, InputState& state, Input& result) {
  if (state.peek_read < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    state.peek_read = fds[0];
    state.peek_write = fds[1];
  }
  state.forget_peeked();
  constexpr std::size_t kPeek = 64 * 1024;  // a pipe's usual capacity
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
  state.peeked.resize(static_cast<std::size_t>(shown));
  std::size_t got = 0;
  while (got < state.peeked.size()) {
    const ssize_t n = ::read(state.peek_read, state.peeked.data() + got, state.peeked.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  state.peeked.resize(got);
  if (got == 0) return false;
  state.peeked_lines = state.peeked.rfind('\n') + 1;  // 0 without a line end
  result = Input::kRead;
  return true;
}

}  // namespace vx::terminal
