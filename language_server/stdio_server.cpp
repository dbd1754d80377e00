// The read and write loop. Diagnostics are sent once every message that has
// arrived is handled, so that a burst of edits is checked once.
#include "language_server/stdio_server.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "language_server/message_framing.h"

namespace vx::lsp {

namespace {

// A single write may take fewer bytes than it was given, so the loop goes on from where the last
// one stopped. An interrupted call is repeated; a result of 0 counts as failure, which keeps the
// loop from spinning. Empty bytes succeed without a call.
bool write_all(int output, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(output, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// The bodies are framed into one buffer and written together, in order.
bool send(int output, const std::vector<std::string>& bodies) {
  std::string bytes;
  for (const std::string& body : bodies) bytes += frame_message(body);
  return write_all(output, bytes);
}

}  // namespace

int serve(LanguageServer& server, int input, int output) {
  MessageReader reader;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(input, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of input and a read error end the loop alike.
    if (n <= 0) {
      if (!server.exited() && server.exit_status() != 0)
        std::fputs("vxls: the input ended before shutdown\n", stderr);
      return server.exit_status();
    }
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    // One read can bring several messages or only a part of one, so all complete ones are taken
    // before reading again.
    while (std::optional<std::string> body = reader.next()) {
      if (!send(output, server.handle(*body))) {
        std::fputs("vxls: the output cannot be written\n", stderr);
        return 1;
      }
      // Tested after the answers went out; messages behind the exit stay unhandled.
      if (server.exited()) return server.exit_status();
    }
    if (!send(output, server.publish_diagnostics())) {
      std::fputs("vxls: the output cannot be written\n", stderr);
      return 1;
    }
  }
}

}  // namespace vx::lsp
