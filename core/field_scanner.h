// The field scanner: the characters of a text from a position up to a
// delimiter. Positions count from 1 at the first character of the text.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace vx {

namespace field_scanner_detail {
// Positions before the text hold no character, like those behind it.
constexpr std::size_t start_index(int position) {
  return position < 1 ? 0 : static_cast<std::size_t>(position - 1);
}
// The index of the first `delimiter` in text[from, to), or npos. Fields are
// short: a plain loop beats a library search here.
constexpr std::size_t find_delimiter(std::string_view text, std::size_t from, std::size_t to,
                                     char delimiter) {
  for (std::size_t i = from; i < to; ++i)
    if (text[i] == delimiter) return i;
  return std::string_view::npos;
}
[[noreturn]] void missing_delimiter(char delimiter);
}  // namespace field_scanner_detail

/// Open-ended form: the field from `position` up to, not including, the first
/// `delimiter` at or after it; `position` is left just behind the delimiter.
/// Throws Failure when no delimiter follows; the position is then unchanged.
std::string scan_field(std::string_view text, int& position, char delimiter);
/// The same, the field as a view into `text`.
inline std::string_view scan_field_view(std::string_view text, int& position, char delimiter) {
  using namespace field_scanner_detail;
  const std::size_t start = start_index(position);
  const std::size_t found = find_delimiter(text, start, text.size(), delimiter);
  if (found == std::string_view::npos) missing_delimiter(delimiter);
  position = static_cast<int>(found) + 2;
  return text.substr(start, found - start);
}

/// Limited form: as above, but the scan gives up once the position reaches
/// 255, so a delimiter may stand at position 253 at the latest. `failed` is
/// set when the scan gave up (the field is then not meaningful).
std::string scan_field_limited(std::string_view text, int& position,
                               char delimiter, bool& failed);
/// The same, the field as a view into `text`.
inline std::string_view scan_field_limited_view(std::string_view text, int& position,
                                                char delimiter, bool& failed) {
  using namespace field_scanner_detail;
  // The scan takes one character per step and gives up once the position
  // reaches 255, also right after taking the delimiter: a field may end with
  // its delimiter at position 253 at the latest.
  constexpr int kLimit = 255;
  constexpr std::size_t kLastDelimiterIndex = kLimit - 3;  // position 253
  failed = false;
  if (position >= kLimit - 1) {  // the first step already reaches the limit
    ++position;
    failed = true;
    return {};
  }
  const std::size_t start = start_index(position);
  const std::size_t end = std::min(text.size(), kLastDelimiterIndex + 1);
  const std::size_t found = find_delimiter(text, start, end, delimiter);
  if (found == std::string_view::npos) {
    failed = true;
    position = kLimit;
    return {};
  }
  position = static_cast<int>(found) + 2;
  return text.substr(start, found - start);
}

}  // namespace vx
