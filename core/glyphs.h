// How the console shows bytes: UTF-8 sequences as they are, single bytes
// that are no UTF-8 as the old console's glyphs (control bytes) and code
// page 850 characters (bytes from 0x80), on the screen and in the transcript.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

// How single bytes that are no UTF-8 look on the terminal: control bytes as
// the old console's glyphs, bytes from 0x80 in code page 850 (in the
// transcript too, which is then valid UTF-8 whenever the script's text is).
inline constexpr const char* kControlGlyphs[32] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
inline constexpr const char* kCodePage850[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "ø", "£", "Ø", "×", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "®", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "Á", "Â", "À", "©", "╣", "║", "╗", "╝", "¢", "¥", "┐",
    "└", "┴", "┬", "├", "─", "┼", "ã", "Ã", "╚", "╔", "╩", "╦", "╠", "═", "╬", "¤",
    "ð", "Ð", "Ê", "Ë", "È", "ı", "Í", "Î", "Ï", "┘", "┌", "█", "▄", "¦", "Ì", "▀",
    "Ó", "ß", "Ô", "Ò", "õ", "Õ", "µ", "þ", "Þ", "Ú", "Û", "Ù", "ý", "Ý", "¯", "´",
    "\u00ad", "±", "‗", "¾", "¶", "§", "÷", "¸", "°", "¨", "·", "¹", "³", "²", "■", "\u00a0"};

// The length of the UTF-8 sequence at `s` (at most `n` bytes), or 1 when the
// bytes there are no valid sequence.
inline int utf8_length(const unsigned char* s, std::size_t n) {
  unsigned char c = s[0];
  int len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else return 1;
  if (n < static_cast<std::size_t>(len)) return 1;
  if (s[1] < lo || s[1] > hi) return 1;
  for (int i = 2; i < len; ++i)
    if (s[i] < 0x80 || s[i] > 0xBF) return 1;
  return len;
}

// Bytes a UTF-8 sequence starting with `lead` has.
inline std::size_t utf8_expected(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The cell's character as the terminal shows it. `out` is a std::string or
// another buffer with append, += and push_back (the console's own).
template <typename Out>
void append_glyph(Out& out, const char* bytes, int length) {
  if (length > 1) {
    out.append(bytes, static_cast<std::size_t>(length));
    return;
  }
  auto b = static_cast<unsigned char>(bytes[0]);
  if (b < 0x20) out += kControlGlyphs[b];
  else if (b == 0x7F) out += "⌂";
  else if (b >= 0x80) out += kCodePage850[b - 0x80];
  else out.push_back(static_cast<char>(b));
}

// A cell's bytes as the transcript holds them: a byte from 0x80 that is no
// part of a UTF-8 sequence as its code page 850 character, as on the screen.
template <typename Out>
void append_cell_as_utf8(Out& out, const char* bytes, std::size_t length) {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (length == 1 && b >= 0x80) out += kCodePage850[b - 0x80];
  else out.append(bytes, length);
}

// A text as the transcript holds it, cell by cell.
template <typename Out>
void append_as_utf8(Out& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const auto len = static_cast<std::size_t>(s[i] < 0x80 ? 1 : utf8_length(s + i, text.size() - i));
    append_cell_as_utf8(out, text.data() + i, len);
    i += len;
  }
}

}  // namespace vx
