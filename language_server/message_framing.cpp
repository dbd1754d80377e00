// Header blocks and bodies of the base protocol.
#include "language_server/message_framing.h"

#include <algorithm>
#include <charconv>

namespace vx::lsp {

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The Content-Length of a header block (its lines, the empty line not
// included), or nothing when it has none or no number there.
std::optional<std::size_t> content_length(std::string_view header) {
  std::optional<std::size_t> length;
  while (!header.empty()) {
    const std::size_t end = header.find("\r\n");
    std::string_view line = header.substr(0, end);
    header.remove_prefix(end == std::string_view::npos ? header.size() : end + 2);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !same_letters(line.substr(0, colon), "Content-Length")) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    std::size_t number = 0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || rest != value.data() + value.size() || value.empty()) return std::nullopt;
    length = number;
  }
  return length;
}

}  // namespace

std::optional<std::string> MessageReader::next() {
  for (;;) {
    if (skipping_ > 0) {
      const std::size_t dropped = std::min(skipping_, buffer_.size() - taken_);
      taken_ += dropped;
      skipping_ -= dropped;
      if (skipping_ > 0) break;
    }
    if (in_body_) {
      if (buffer_.size() - taken_ < body_size_) break;
      std::string body = buffer_.substr(taken_, body_size_);
      taken_ += body_size_;
      in_body_ = false;
      return body;
    }
    const std::size_t end = buffer_.find("\r\n\r\n", taken_);
    if (end == std::string::npos) {
      // A header that never ends is given up, but for its last bytes, which
      // may begin the end of the block.
      if (buffer_.size() - taken_ > kMaxHeader) {
        taken_ = buffer_.size() - 3;
        ++passed_over_;
      }
      break;
    }
    const std::optional<std::size_t> length = content_length(std::string_view(buffer_).substr(taken_, end - taken_));
    taken_ = end + 4;
    if (!length) {
      ++passed_over_;
    } else if (*length > kMaxBody) {
      ++passed_over_;
      skipping_ = *length;
    } else {
      body_size_ = *length;
      in_body_ = true;
    }
  }
  // What was read goes, once it is a good part of what is held.
  if (taken_ > 0 && taken_ * 2 >= buffer_.size()) {
    buffer_.erase(0, taken_);
    taken_ = 0;
  }
  return std::nullopt;
}

std::string frame_message(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message.append(body);
  return message;
}

}  // namespace vx::lsp
