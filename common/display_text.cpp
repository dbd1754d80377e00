/*
 * Turns text that may mix UTF-8 with single code page 850 bytes into UTF-8. A shared loop measures
 * the sequence at each position, copies a valid multi-byte one whole and otherwise maps one byte;
 * the two public converters differ only in whether control bytes become visible.
 */
#include "common/display_text.h"

namespace vx {

namespace {

// Indexed by byte minus 0x80, so the order matters: 0xB8 is entry 56, "©".
constexpr std::string_view kCodePage850[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "ø", "£", "Ø", "×", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "®", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "Á", "Â", "À", "©", "╣", "║", "╗", "╝", "¢", "¥", "┐",
    "└", "┴", "┬", "├", "─", "┼", "ã", "Ã", "╚", "╔", "╩", "╦", "╠", "═", "╬", "¤",
    "ð", "Ð", "Ê", "Ë", "È", "ı", "Í", "Î", "Ï", "┘", "┌", "█", "▄", "¦", "Ì", "▀",
    "Ó", "ß", "Ô", "Ò", "õ", "Õ", "µ", "þ", "Þ", "Ú", "Û", "Ù", "ý", "Ý", "¯", "´",
    "\u00ad", "±", "‗", "¾", "¶", "§", "÷", "¸", "°", "¨", "·", "¹", "³", "²", "■", "\u00a0"};

template <bool kEscapeControls>
std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    // Valid UTF-8 wins over the code page: C3 A9 stays "é" rather than becoming "├®".
    if (length > 1) {
      out.append(text.substr(i, length));
    } else if (byte >= 0x80) {
      out.append(code_page_850(byte));
    } else if (kEscapeControls && (byte < 0x20 || byte == 0x7F)) {
      // Caret notation by flipping bit 0x40: 0x1B gives "^[", 0x7F gives "^?"; tab and line feed
      // are escaped too.
      out.push_back('^');
      out.push_back(static_cast<char>(byte ^ 0x40));
    } else {
      out.push_back(static_cast<char>(byte));
    }
    // After a broken sequence this advances one byte, so E2 82 gives "Ô", then "é".
    i += length;
  }
  return out;
}

}  // namespace

// Needs index < text.size(). A result of 1 means ASCII or an invalid lead, so callers must still
// test the byte.
std::size_t utf8_sequence_length(std::string_view text, std::size_t index) {
  const auto lead = static_cast<unsigned char>(text[index]);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Refuses overlong forms, as 0x90 does after F0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 1;
  }
  if (text.size() - index < length) return 1;
  const auto second = static_cast<unsigned char>(text[index + 1]);
  if (second < low || second > high) return 1;
  for (std::size_t k = 2; k < length; ++k)
    if ((static_cast<unsigned char>(text[index + k]) & 0xC0) != 0x80) return 1;
  return length;
}

std::string_view code_page_850(unsigned char byte) { return byte >= 0x80 ? kCodePage850[byte - 0x80] : ""; }

std::string as_utf8(std::string_view text) { return shown<false>(text); }

std::string terminal_safe(std::string_view text) { return shown<true>(text); }

}  // namespace vx
