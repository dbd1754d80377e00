#include "core/display_text.h"

#include "core/glyphs.h"

namespace vx {

namespace {

template <bool kEscapeControls>
std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    if (length > 1) {
      out.append(text.substr(i, length));
    } else if (byte >= 0x80) {
      out.append(code_page_850(byte));
    } else if (kEscapeControls && (byte < 0x20 || byte == 0x7F)) {
      out.push_back('^');
      out.push_back(static_cast<char>(byte ^ 0x40));
    } else {
      out.push_back(static_cast<char>(byte));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t index) {
  return static_cast<std::size_t>(
      utf8_length(reinterpret_cast<const unsigned char*>(text.data()) + index, text.size() - index));
}

std::string_view code_page_850(unsigned char byte) { return byte >= 0x80 ? kCodePage850[byte - 0x80] : ""; }

std::string as_utf8(std::string_view text) { return shown<false>(text); }

std::string terminal_safe(std::string_view text) { return shown<true>(text); }

}  // namespace vx
