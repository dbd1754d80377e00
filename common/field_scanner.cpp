// The field scanner in its open-ended and its limited form.
#include "common/field_scanner.h"

#include <algorithm>

#include "common/failure.h"

namespace vx {

namespace {
// Positions before the text hold no character, like those behind it.
std::size_t start_index(int position) {
  return position < 1 ? 0 : static_cast<std::size_t>(position - 1);
}
}  // namespace

std::string scan_field(std::string_view text, int& position, char delimiter) {
  return std::string(scan_field_view(text, position, delimiter));
}

std::string scan_field_limited(std::string_view text, int& position,
                               char delimiter, bool& failed) {
  return std::string(scan_field_limited_view(text, position, delimiter, failed));
}

std::string_view scan_field_view(std::string_view text, int& position, char delimiter) {
  const std::size_t start = start_index(position);
  const std::size_t found = start < text.size() ? text.find(delimiter, start) : std::string_view::npos;
  if (found == std::string_view::npos)
    throw Failure("scan_field", std::string("missing \"") + delimiter + "\"");
  position = static_cast<int>(found) + 2;
  return text.substr(start, found - start);
}

std::string_view scan_field_limited_view(std::string_view text, int& position,
                                         char delimiter, bool& failed) {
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
  std::size_t found = std::string_view::npos;
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] == delimiter) {
      found = i;
      break;
    }
  }
  if (found == std::string_view::npos) {
    failed = true;
    position = kLimit;
    return {};
  }
  position = static_cast<int>(found) + 2;
  return text.substr(start, found - start);
}

}  // namespace vx
