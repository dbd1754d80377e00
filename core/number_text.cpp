// Number text: single-precision numbers to text and back, as scripts print and
// read them, independent of the process locale.
#include "core/number_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace vx {

namespace {

// Significant digits of number_text, and the plain form's range: a rounded
// magnitude m is written plainly when 10^kPlainLowExponent <= m < 10^kSignificant.
constexpr int kSignificant = 7;
constexpr int kPlainLowExponent = -3;  // .001

// The two conversions that number text builds on. A standard library without
// floating-point charconv (the one of the WebAssembly build) takes the C
// functions instead: the programs never leave the "C" locale, and both ways
// round correctly from the exact values.

// `magnitude` as "d.dddddde±xx" with `decimals` digits behind the point;
// returns the end of the text.
char* scientific_text(char* first, char* last, double magnitude, int decimals) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, magnitude, std::chars_format::scientific, decimals).ptr;
#else
  const int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*e", decimals, magnitude);
  return first + n;
#endif
}

// The float that the text [first, last) names ("digits" "e" exponent, room
// for one more byte behind it); false when it lies beyond the float range
// (overflow, or underflow to zero) and `value` is left as it was.
bool read_float(char* first, char* last, float& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value).ec != std::errc::result_out_of_range;
#else
  *last = '\0';
  const float x = std::strtof(first, nullptr);
  if (std::isinf(x) || x == 0.0f) return false;  // the text holds non-zero digits
  value = x;
  return true;
#endif
}

}  // namespace

namespace {

// Whole numbers below 10000000 in magnitude, the common case of counters,
// need no rounding: their digits are written directly, from the last.
bool small_whole_text(float x, std::string& text) {
  if (!(x > -1e7f && x < 1e7f)) return false;
  const long whole = static_cast<long>(x);
  if (static_cast<float>(whole) != x) return false;
  char buffer[8];  // the sign and at most seven digits
  char* first = buffer + sizeof buffer;
  for (unsigned long v = static_cast<unsigned long>(whole < 0 ? -whole : whole); v > 0; v /= 10)
    *--first = static_cast<char>('0' + v % 10);
  *--first = whole < 0 ? '-' : ' ';
  text.assign(first, buffer + sizeof buffer);
  return true;
}

}  // namespace

std::string number_text(float x) {
  std::string text;
  number_text(x, text);
  return text;
}

void number_text(float x, std::string& text) {
  if (std::isnan(x) || x == 0.0f) {
    text.assign(" 0");
    return;
  }
  if (small_whole_text(x, text)) return;
  // Infinity has no text of its own: it prints as the largest finite value.
  if (std::isinf(x)) x = std::copysign(FLT_MAX, x);
  const bool negative = std::signbit(x);
  const double magnitude = std::fabs(static_cast<double>(x));  // exact

  // d.ddddddE±xx, rounded from the exact binary value (ties to even, as printf).
  char sci[32];
  const char* const sci_end = scientific_text(sci, sci + sizeof sci, magnitude, kSignificant - 1);
  // sci = "d.dddddde±xx"; the decision between the forms uses the rounded value.
  char digits[kSignificant];
  digits[0] = sci[0];
  for (int i = 1; i < kSignificant; ++i) digits[i] = sci[i + 1];
  int exponent = 0;
  std::from_chars(sci + kSignificant + 3, sci_end, exponent);  // digits after the sign
  if (sci[kSignificant + 2] == '-') exponent = -exponent;

  text.assign(1, negative ? '-' : ' ');
  if (exponent >= kPlainLowExponent && exponent < kSignificant) {
    int count = kSignificant;  // significant digits without trailing zeros
    while (count > 1 && digits[count - 1] == '0') --count;
    if (exponent < 0) {
      text += '.';
      text.append(static_cast<size_t>(-exponent - 1), '0');
      text.append(digits, static_cast<size_t>(count));
    } else {
      const int whole = exponent + 1;  // digits before the point
      for (int i = 0; i < whole; ++i) text += i < count ? digits[i] : '0';
      if (count > whole) {
        text += '.';
        text.append(digits + whole, static_cast<size_t>(count - whole));
      }
    }
    return;
  }
  text += digits[0];
  text += '.';
  text.append(digits + 1, kSignificant - 1);
  text += 'E';
  text += exponent < 0 ? '-' : '+';
  const int shown = exponent < 0 ? -exponent : exponent;
  if (shown < 10) text += '0';
  text += std::to_string(shown);
}

namespace {

// Reads a text as VAL does: blanks, tabs and line feeds do not count anywhere,
// and the end of the text reads as a NUL that nothing accepts.
class NumberCursor {
 public:
  explicit NumberCursor(std::string_view text) : text_(text) {}
  char peek() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n'))
      ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void next() { ++pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

float clamp_to_finite(float v) {
  return std::isinf(v) ? std::copysign(FLT_MAX, v) : v;
}

// Digits of base 16 or 8 after "&H", "&O" or "&": exact up to 2^60, then
// correctly rounded (the dropped digits act as a sticky bit).
float read_based(NumberCursor& in, int base) {
  const int bits = base == 16 ? 4 : 3;
  std::uint64_t value = 0;
  int dropped = 0;  // digits beyond the 64-bit accumulator, capped
  bool sticky = false;
  for (int d; (d = digit_value(in.peek(), base)) >= 0; in.next()) {
    if (dropped == 0 && value <= (std::numeric_limits<std::uint64_t>::max() >> bits)) {
      value = (value << bits) | static_cast<std::uint64_t>(d);
    } else {
      sticky = sticky || d != 0;
      if (dropped < 100) ++dropped;  // 2^(3*100) is beyond float range already
    }
  }
  // value >= 2^60 once digits were dropped, so bit 0 lies far below float's
  // rounding position and can stand in for them.
  if (sticky) value |= 1;
  return clamp_to_finite(std::ldexp(static_cast<float>(value), bits * dropped));
}

// Sign, digits, point, digits, exponent. The significant digits are copied
// to a local buffer without their point and converted by from_chars (which
// knows no locale). More digits than any float halfway point needs are cut
// off; a '1' behind the kept digits then keeps the rounding correct.
float read_decimal(NumberCursor& in) {
  constexpr int kMaxDigits = 200;  // float halfway points have < 120 digits
  bool negative = false;
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.next();
  }
  char buffer[kMaxDigits + 16];
  int kept = 0;
  bool truncated = false;       // a non-zero digit was cut off
  bool any_digit = false;
  long long point = 0;          // value = 0.<significant digits> * 10^point
  bool seen_point = false;
  for (;; in.next()) {
    const char c = in.peek();
    if (c == '.' && !seen_point) {
      seen_point = true;
      continue;
    }
    if (!is_digit(c)) break;
    any_digit = true;
    if (kept == 0 && c == '0') {  // a leading zero
      if (seen_point) --point;
      continue;
    }
    if (!seen_point) ++point;
    if (kept < kMaxDigits) buffer[kept++] = c;
    else truncated = truncated || c != '0';
  }
  if (!any_digit) return 0.0f;

  // The exponent counts only when digits follow its letter (and sign); what
  // follows the number does not matter.
  long long exponent = 0;
  const char letter = in.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    in.next();
    bool exponent_negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
      exponent_negative = in.peek() == '-';
      in.next();
    }
    // Capped: any exponent this large already decides the result.
    for (char c; is_digit(c = in.peek()); in.next())
      if (exponent < 1'000'000'000'000LL) exponent = exponent * 10 + (c - '0');
    if (exponent_negative) exponent = -exponent;
  }
  if (kept == 0) return 0.0f;

  // 0.d... * 10^scale: 10^scale-1 <= value < 10^scale.
  const long long scale = point + exponent;
  float magnitude;
  if (scale > 40) {
    magnitude = FLT_MAX;
  } else if (scale < -50) {
    magnitude = 0.0f;
  } else {
    if (truncated) buffer[kept++] = '1';
    char* end = buffer + kept;
    *end++ = 'e';
    end = std::to_chars(end, buffer + sizeof buffer, scale - kept).ptr;
    magnitude = 0.0f;
    if (!read_float(buffer, end, magnitude)) magnitude = scale > 0 ? FLT_MAX : 0.0f;
    magnitude = clamp_to_finite(magnitude);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace

namespace {

// A text that is only an optional sign and up to seven digits, the common
// case of counters, is read directly: such a number is exact in single
// precision. Anything else takes the full way.
bool small_whole_number(std::string_view text, float& x) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t first = i;
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < 7)
    value = value * 10 + (text[i++] - '0');
  if (i == first || i != text.size()) return false;
  x = static_cast<float>(negative ? -value : value);
  return true;
}

}  // namespace

float to_number(std::string_view text) {
  if (float x; small_whole_number(text, x)) return x;
  NumberCursor in(text);
  if (in.peek() != '&') return read_decimal(in);
  in.next();
  const char kind = in.peek();
  if (kind == 'H' || kind == 'h') {
    in.next();
    return read_based(in, 16);
  }
  if (kind == 'O' || kind == 'o') in.next();
  return read_based(in, 8);
}

long round_half_even(float x) {
  if (std::isnan(x)) return 0;
  constexpr long kLimit = 1'000'000'000;
  if (x >= static_cast<float>(kLimit)) return kLimit;
  if (x <= -static_cast<float>(kLimit)) return -kLimit;
  // Computed by hand rather than with nearbyint: no dependence on the
  // rounding mode. Every step is exact in double.
  const double value = x;
  const double below = std::floor(value);
  const double fraction = value - below;
  double result = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) result += 1.0;
  return static_cast<long>(result);
}

}  // namespace vx
