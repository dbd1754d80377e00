// The terminal on Linux, beside terminal_posix.cpp: a line read from a pipe
// in one call, what waits there seen with tee().
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/terminal_posix.h"

namespace vx::terminal {

// The bytes of a pipe up to and with the next line end, in one read a line:
// tee() copies what waits in the pipe into a pipe of our own without taking
// it, once for as many lines as it shows (state.peeked keeps the copy); then
// exactly the line is read. False when tee() cannot do that here: from then
// on the pipe is read byte by byte.
bool read_line_from_pipe(int fd, std::string& keys, InputState& state, Input& result) {
  if (state.may_wait()) {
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
    while (got < state.peeked.size()) {  // our own pipe is always emptied
      const ssize_t n = ::read(state.peek_read, state.peeked.data() + got, state.peeked.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    state.peeked.resize(got);
  }
  const std::string_view seen = std::string_view(state.peeked).substr(state.peeked_from);
  const std::size_t end = seen.find('\n');
  const std::size_t line = end == std::string_view::npos ? seen.size() : end + 1;
  const std::size_t had = keys.size();
  do {
    result = read_into(fd, keys, line);
  } while (result == Input::kTimeout);
  // Someone else reading the pipe meanwhile took what was seen: the copy
  // no longer tells what comes.
  const std::string_view taken = std::string_view(keys).substr(had);
  if (taken == seen.substr(0, taken.size())) state.peeked_from += taken.size();
  else state.forget_peeked();
  return true;
}

}  // namespace vx::terminal
