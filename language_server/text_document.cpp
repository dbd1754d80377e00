// Lines, edits and the counting of places in a line.
#include "language_server/text_document.h"

#include <algorithm>

#include "core/display_text.h"

namespace vx::lsp {

std::size_t character_size(std::string_view text, std::size_t at) { return utf8_sequence_length(text, at); }

namespace {

// The code units of the character of `size` bytes: a four-byte sequence is
// a surrogate pair in UTF-16; a byte that is no UTF-8 counts one.
int units_of_character(std::size_t size, PositionEncoding encoding) {
  // A UTF-8 code unit is one byte.
  if (encoding == PositionEncoding::kUtf8) return static_cast<int>(size);
  return size == 4 ? 2 : 1;
}

}  // namespace

// Units may fall below zero when the place lies inside a character. For a four-byte character and
// 1 unit in UTF-16, 1 - 2 leaves -1 and the result is byte 4, so no sequence is ever cut. Zero or
// negative units give 0.
std::size_t byte_of_units(std::string_view line, int units, PositionEncoding encoding) {
  std::size_t at = 0;
  while (units > 0 && at < line.size()) {
    const std::size_t size = character_size(line, at);
    units -= units_of_character(size, encoding);
    at += size;
  }
  return at;
}

// A byte inside a character counts that whole character: byte 1 of a two-byte one gives 1 unit in
// UTF-16 and 2 in UTF-8.
int units_of_byte(std::string_view line, std::size_t byte, PositionEncoding encoding) {
  int units = 0;
  for (std::size_t at = 0; at < byte && at < line.size();) {
    const std::size_t size = character_size(line, at);
    units += units_of_character(size, encoding);
    at += size;
  }
  return units;
}

// A column below 1 gives 0, like column 1.
std::size_t byte_of_column(std::string_view line, int column) {
  std::size_t at = 0;
  for (int c = 1; c < column && at < line.size(); ++c) at += character_size(line, at);
  return at;
}

// Stops at the first character that ends behind the byte, so every byte of a character gives the
// same column. A byte at or past the line's end gives the number of characters plus one.
int column_of_byte(std::string_view line, std::size_t byte) {
  int column = 1;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t size = character_size(line, at);
    if (byte < at + size) break;
    at += size;
    ++column;
  }
  return column;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise end a second, empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // What follows the last line end is a line even when empty, so the result always has at least
  // one element.
  lines.emplace_back(text.substr(start));
  return lines;
}

std::pair<int, std::size_t> TextDocument::byte_place(Position position, PositionEncoding encoding) const {
  const int last = static_cast<int>(lines_.size()) - 1;
  // A line before the first gives the document's start, whatever the character says.
  if (position.line < 0) return {0, 0};
  if (position.line > last) return {last, lines_[last].size()};
  return {position.line, byte_of_units(lines_[position.line], position.character, encoding)};
}

void TextDocument::replace(Range range, std::string_view text, PositionEncoding encoding) {
  // Both places are worked out on the old lines, before anything changes.
  auto [start_line, start_byte] = byte_place(range.start, encoding);
  auto [end_line, end_byte] = byte_place(range.end, encoding);
  // Pairs compare by line first, then by byte.
  if (std::pair(end_line, end_byte) < std::pair(start_line, start_byte)) {
    std::swap(start_line, end_line);
    std::swap(start_byte, end_byte);
  }
  // The first line's front, the new text and the last line's rest, split
  // into lines anew, take the place of the lines from start to end.
  std::string joined = lines_[start_line].substr(0, start_byte);
  joined.append(text);
  // Appends from end_byte on. An offset past the string's size would throw; byte_place gives at
  // most the size, which appends nothing.
  joined.append(lines_[end_line], end_byte);
  std::vector<std::string> replacement = split_lines(joined);
  const auto first = lines_.begin() + start_line;
  const std::size_t old_count = static_cast<std::size_t>(end_line - start_line) + 1;
  // Both counts are at least 1, so one line or more always remains. With three old lines and one
  // new, one is overwritten and two erased; with one old and three new, one is overwritten and two
  // inserted.
  const std::size_t common = std::min(old_count, replacement.size());
  std::move(replacement.begin(), replacement.begin() + static_cast<std::ptrdiff_t>(common), first);
  if (replacement.size() > old_count) {
    lines_.insert(first + static_cast<std::ptrdiff_t>(common),
                  std::make_move_iterator(replacement.begin() + static_cast<std::ptrdiff_t>(common)),
                  std::make_move_iterator(replacement.end()));
  } else {
    // With equal counts this range is empty and nothing is erased.
    lines_.erase(first + static_cast<std::ptrdiff_t>(common), first + static_cast<std::ptrdiff_t>(old_count));
  }
}

}  // namespace vx::lsp
