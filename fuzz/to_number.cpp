// Fuzz target: to_number against a reference reading built on strtof, then
// number_text and round_half_even on its result and on raw float bits.
//
// The reference drops blanks, tabs and line feeds (to_number skips them
// anywhere), takes the longest number at the start by the documented
// grammar, and lets strtof, which rounds correctly, give its value: a
// decimal directly, a hexadecimal or octal one as a hexadecimal float.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/number_text.h"
#include "fuzz/fuzz_host.h"

namespace {

constexpr const char* kTarget = "to_number";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool is_octal_digit(char c) { return c >= '0' && c <= '7'; }

float finite(float x) { return std::isinf(x) ? std::copysign(FLT_MAX, x) : x; }

// A float exactly, for the messages.
std::string exact(float x) {
  char text[48];
  std::snprintf(text, sizeof text, "%a (%.9g)", static_cast<double>(x), static_cast<double>(x));
  return text;
}

// Octal digits as hexadecimal ones of the same value.
std::string octal_as_hex(std::string_view octal) {
  std::string bits;
  for (char c : octal) {
    const int d = c - '0';
    bits += (d & 4) ? '1' : '0';
    bits += (d & 2) ? '1' : '0';
    bits += (d & 1) ? '1' : '0';
  }
  while (bits.size() % 4 != 0) bits.insert(bits.begin(), '0');
  std::string hex;
  for (std::size_t i = 0; i < bits.size(); i += 4) {
    const int v = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
    hex += "0123456789ABCDEF"[v];
  }
  return hex;
}

float reference_number(std::string_view text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '&') {
    ++i;
    bool hex = false;
    if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) {
      hex = true;
      ++i;
    } else if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) {
      ++i;
    }
    std::string digits;
    while (i < s.size() && (hex ? is_hex_digit(s[i]) : is_octal_digit(s[i]))) digits += s[i++];
    if (digits.empty()) return 0.0f;
    const std::string literal = "0x" + (hex ? digits : octal_as_hex(digits));
    return finite(std::strtof(literal.c_str(), nullptr));
  }
  std::string literal;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) literal += s[i++];
  bool any_digit = false, point = false;
  while (i < s.size() && (is_digit(s[i]) || (s[i] == '.' && !point))) {
    if (s[i] == '.') point = true;
    else any_digit = true;
    literal += s[i++];
  }
  if (!any_digit) return 0.0f;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    const std::size_t first_digit = j;
    while (j < s.size() && is_digit(s[j])) exponent += s[j++];
    if (j > first_digit) literal += exponent;
  }
  return finite(std::strtof(literal.c_str(), nullptr));
}

// " " or "-", then digits with at most one point and no trailing zero behind
// it, at most 7 significant digits; or " d.ddddddE+xx".
bool well_formed_number_text(const std::string& t) {
  if (t.size() < 2 || (t[0] != ' ' && t[0] != '-')) return false;
  const std::string body = t.substr(1);
  const std::size_t e = body.find('E');
  if (e != std::string::npos) {
    return body.size() == 12 && is_digit(body[0]) && body[0] != '0' && body[1] == '.' &&
           std::all_of(body.begin() + 2, body.begin() + 8, is_digit) && e == 8 &&
           (body[9] == '+' || body[9] == '-') && is_digit(body[10]) && is_digit(body[11]);
  }
  if (body == "0") return t == " 0";
  int significant = 0;
  bool point = false, leading = true;
  for (char c : body) {
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (!is_digit(c)) return false;
    if (leading && c == '0' && !point) return false;  // no zero before the point
    if (c != '0') leading = false;
    if (!leading) ++significant;
  }
  if (point && (body.back() == '0' || body.back() == '.')) return false;
  // Plain integers may end in zeros that are not significant (10000000 is
  // already the exponent form, so at most 7 digits in all).
  return significant <= 7 && body.size() <= 12;
}

void check_number(float x, const std::string& input) {
  const std::string text = vx::number_text(x);
  if (!well_formed_number_text(text))
    vx::fuzz::oracle_failed(kTarget, "number_text gives \"" + text + "\" for input \"" + input + "\"");
  const float back = vx::to_number(text);
  if (std::isnan(x)) return;
  const float expected = finite(x);
  // Seven significant digits: a relative error of 5e-7 from the rounding of
  // the digits and one float rounding on the way back. Subnormal magnitudes
  // carry fewer digits of their own.
  if (std::fabs(expected) >= FLT_MIN &&
      std::fabs(static_cast<double>(back) - expected) > 6e-7 * std::fabs(static_cast<double>(expected)))
    vx::fuzz::oracle_failed(kTarget, "to_number(\"" + text + "\") gives " + exact(back) + " for " + exact(x));

  const long r = vx::round_half_even(x);
  constexpr long kLimit = 1'000'000'000;
  if (expected >= static_cast<float>(kLimit)) {
    if (r != kLimit) vx::fuzz::oracle_failed(kTarget, "round_half_even of a large value");
  } else if (expected <= -static_cast<float>(kLimit)) {
    if (r != -kLimit) vx::fuzz::oracle_failed(kTarget, "round_half_even of a large negative value");
  } else {
    const double distance = std::fabs(static_cast<double>(r) - static_cast<double>(x));
    if (distance > 0.5 || (distance == 0.5 && r % 2 != 0))
      vx::fuzz::oracle_failed(kTarget, "round_half_even(" + text + ") gives " + std::to_string(r));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vx::fuzz::as_text(data, size);
  const float x = vx::to_number(text);
  const float expected = reference_number(text);
  if (std::isnan(x) || std::isinf(x))
    vx::fuzz::oracle_failed(kTarget, "to_number gives no finite number: " + exact(x));
  // Subnormal results: only their neighbourhood is asked for.
  const bool subnormal = expected != 0 && std::fabs(expected) < FLT_MIN;
  if (subnormal ? std::fabs(x - expected) > FLT_MIN : x != expected)
    vx::fuzz::oracle_failed(kTarget, "to_number gives " + exact(x) + ", the reference reading " + exact(expected));
  check_number(x, std::string(text));

  // Any float at all, from the first four bytes: NaN and infinities included.
  if (size >= 4) {
    float raw;
    std::memcpy(&raw, data, sizeof raw);
    check_number(raw, "raw bits");
  }
  return 0;
}
