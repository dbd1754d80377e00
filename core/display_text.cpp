/*
 * Rewrites text of arbitrary bytes as UTF-8, with control bytes either kept or written as ^X. The
 * three public forms share one loop, whose template flag settles the control bytes. Printable
 * ASCII is copied in runs; at other positions utf8_sequence_length decides how many bytes belong
 * together. A byte from 0x80 that starts no valid sequence is replaced singly, and the scan
 * resumes right behind it.
 */
#include "core/display_text.h"

#include "core/glyphs.h"

namespace vx {

namespace {

template <bool kEscapeControls>
void append_shown(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // A run of printable ASCII is taken over as it stands, in one piece.
    std::size_t plain = i;
    while (plain < text.size() && static_cast<unsigned char>(text[plain]) >= 0x20 &&
           static_cast<unsigned char>(text[plain]) < 0x7F)
      ++plain;
    if (plain > i) {
      out.append(text.substr(i, plain - i));
      i = plain;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    if (length > 1) {
      out.append(text.substr(i, length));
    } else if (byte >= 0x80) {
      out.append(code_page_850(byte));
    } else if (kEscapeControls && (byte < 0x20 || byte == 0x7F)) {
      out.push_back('^');
      // Flipping bit 6 makes both kinds printable: 0x1B becomes 0x5B, '[', and 0x7F becomes 0x3F,
      // '?'.
      out.push_back(static_cast<char>(byte ^ 0x40));
    } else {
      out.push_back(static_cast<char>(byte));
    }
    i += length;
  }
}

template <bool kEscapeControls>
std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_shown<kEscapeControls>(out, text);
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

void append_terminal_safe(std::string& out, std::string_view text) { append_shown<true>(out, text); }

}  // namespace vx
