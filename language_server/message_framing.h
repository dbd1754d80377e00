// The base protocol's framing: each message is a header block ("Content-Length:
// N", other fields ignored, each line ended by CR LF, an empty line last)
// followed by N bytes of JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx::lsp {

/// Takes the bytes of the input as they come and gives the message bodies.
/// A header block without a usable Content-Length is passed over; a body
/// larger than kMaxBody is passed over, unread, so that no input makes the
/// reader hold more than that.
class MessageReader {
 public:
  static constexpr std::size_t kMaxHeader = 64 * 1024;
  static constexpr std::size_t kMaxBody = 256 * 1024 * 1024;

  void feed(std::string_view bytes) { buffer_.append(bytes); }
  /// The next complete body, or nothing until more bytes come.
  std::optional<std::string> next();
  /// Header blocks and bodies passed over so far.
  int passed_over() const { return passed_over_; }

 private:
  std::string buffer_;
  std::size_t taken_ = 0;       // bytes of buffer_ already read
  std::size_t body_size_ = 0;   // the body being waited for
  bool in_body_ = false;
  std::size_t skipping_ = 0;    // bytes of a body too large still to drop
  int passed_over_ = 0;
};

/// A body with its header, ready to write.
std::string frame_message(std::string_view body);

}  // namespace vx::lsp
