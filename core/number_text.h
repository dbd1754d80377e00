// Numbers as the script language prints and reads them, in single precision.
#pragma once

#include <string>
#include <string_view>

namespace vx {

/// The text of a number: " " (zero or positive) or "-", then at most 7
/// significant digits, rounded, without trailing zeros, trailing point or a
/// zero before the point (0.5 gives " .5"). Magnitudes of 10000000 and more
/// (after rounding), and small magnitudes below the plain-form threshold, are
/// written as d.ddddddE+xx.
std::string number_text(float x);
/// The same into `text`, whose storage is reused.
void number_text(float x, std::string& text);

/// The number at the start of a text: blanks, tabs and line feeds are skipped
/// anywhere; sign, digits, point, exponent (E or D); "&H" starts a hexadecimal,
/// "&O" or a lone "&" an octal number; the first other character ends it.
/// No number gives 0.
float to_number(std::string_view text);

/// True when `text` is number_text of a whole number of a magnitude below
/// 10000000: " " or "-", then its digits without a leading zero (" 0" for
/// 0). to_number reads such a text back exactly.
constexpr bool is_whole_number_text(std::string_view text) {
  if (text.size() < 2 || text.size() > 8 || (text[0] != ' ' && text[0] != '-')) return false;
  for (char c : text.substr(1))
    if (c < '0' || c > '9') return false;
  return text[1] != '0' || (text == " 0");
}

/// Rounds to the nearest whole number, halves to the even neighbour, as
/// colours, rows, columns and seconds are rounded.
long round_half_even(float x);

}  // namespace vx
