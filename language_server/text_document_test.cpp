/*
 * Checks the conversions between code units, bytes and columns, the splitting into lines, and the
 * edits of a document. The tests are mostly tables of cases run in a loop, with a trace that names
 * the failing row. The conversions share one line that mixes characters of one to four bytes with
 * a stray byte, so the three ways of counting give different numbers for the same place. The edit
 * tests build a document, apply one replacement and compare all its lines.
 */
#include "language_server/text_document.h"

#include <gtest/gtest.h>

namespace vx::lsp {
namespace {

using Lines = std::vector<std::string>;

// "é" is two bytes and one UTF-16 unit, "€" three bytes and one unit, "😀"
// four bytes and two units (a surrogate pair); 0xFF alone is no UTF-8 and
// counts as one character, one unit.
TEST(Positions, CountCodeUnitsAndCharacters) {
  // The six characters start at bytes 0, 1, 3, 6, 10 and 11, and the line ends at 12. In UTF-16
  // they take 1, 1, 1, 2, 1 and 1 units, 7 in all.
  const std::string line = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz";
  const struct {
    int units;
    PositionEncoding encoding;
    std::size_t byte;
  } kCases[] = {
      {0, PositionEncoding::kUtf16, 0}, {1, PositionEncoding::kUtf16, 1}, {2, PositionEncoding::kUtf16, 3},
      {3, PositionEncoding::kUtf16, 6}, {5, PositionEncoding::kUtf16, 10}, {6, PositionEncoding::kUtf16, 11},
      {7, PositionEncoding::kUtf16, 12}, {99, PositionEncoding::kUtf16, 12},
      {4, PositionEncoding::kUtf16, 10},  // inside the pair: behind the character
      {3, PositionEncoding::kUtf8, 3},    {6, PositionEncoding::kUtf8, 6},  {11, PositionEncoding::kUtf8, 11},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(::testing::Message() << row.units << (row.encoding == PositionEncoding::kUtf8 ? " utf-8" : " utf-16"));
    EXPECT_EQ(byte_of_units(line, row.units, row.encoding), row.byte);
  }
  // The four characters in front of byte 10 make 1 + 1 + 1 + 2 units.
  EXPECT_EQ(units_of_byte(line, 10, PositionEncoding::kUtf16), 5);
  EXPECT_EQ(units_of_byte(line, 12, PositionEncoding::kUtf16), 7);
  EXPECT_EQ(units_of_byte(line, 12, PositionEncoding::kUtf8), 12);
  // The checker's columns: one per character.
  EXPECT_EQ(byte_of_column(line, 1), 0u);
  EXPECT_EQ(byte_of_column(line, 4), 6u);
  EXPECT_EQ(byte_of_column(line, 6), 11u);
  // Past the last column the result stays at the line's end.
  EXPECT_EQ(byte_of_column(line, 20), 12u);
  // Byte 7 lies inside the four-byte character, which is the fourth.
  EXPECT_EQ(column_of_byte(line, 7), 4);
  // The line's end is one column behind the sixth character.
  EXPECT_EQ(column_of_byte(line, 12), 7);
}

TEST(SplitLines, TakesEveryLineEnd) {
  EXPECT_EQ(split_lines(""), Lines{""});
  EXPECT_EQ(split_lines("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(split_lines("\r\n\r\n"), (Lines{"", "", ""}));
  // LF followed by CR is two line ends, unlike CR LF.
  EXPECT_EQ(split_lines("a\n\rb"), (Lines{"a", "", "b"}));
}

// Positions here count UTF-16 units, so in the surrogate pair's case character 2 is the place
// right behind the first character. The rows with places outside the document or a reversed range
// hold the clamping and swapping that replace promises.
TEST(TextDocument, AppliesEdits) {
  const struct {
    const char* name;
    const char* text;
    Range range;
    const char* new_text;
    Lines lines;
  } kCases[] = {
      {"insert in a line", "ECHO hi", {{0, 4}, {0, 4}}, "LN", {"ECHOLN hi"}},
      {"replace across lines", "a\nbc\nd", {{0, 1}, {2, 0}}, "X", {"aXd"}},
      {"insert a line end", "ab", {{0, 1}, {0, 1}}, "\r\n", {"a", "b"}},
      {"insert lines", "a\nb", {{1, 0}, {1, 0}}, "x\ny\n", {"a", "x", "y", "b"}},
      {"delete a line", "a\nb\nc", {{1, 0}, {2, 0}}, "", {"a", "c"}},
      {"past the line's end", "ab\ncd", {{0, 50}, {1, 0}}, "", {"abcd"}},
      {"past the last line", "ab", {{0, 2}, {9, 9}}, "!", {"ab!"}},
      {"end before start", "abcd", {{0, 3}, {0, 1}}, "", {"ad"}},
      {"negative places", "ab", {{-1, -5}, {0, 1}}, "", {"b"}},
      {"behind a surrogate pair", "\xF0\x9F\x98\x80x", {{0, 2}, {0, 3}}, "y", {"\xF0\x9F\x98\x80y"}},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    // Each row gets a fresh document, so no edit builds on another.
    TextDocument document(row.text, 1);
    document.replace(row.range, row.new_text, PositionEncoding::kUtf16);
    EXPECT_EQ(document.lines(), row.lines);
  }
}

TEST(TextDocument, CountsUtf8WhenAgreed) {
  TextDocument document("\xC3\xA9x", 1);
  // In UTF-8 the x lies between units 2 and 3 and is replaced. Counted in UTF-16, both places
  // would be the line's end and the y would be added behind the x, so the test tells the encodings
  // apart.
  document.replace({{0, 2}, {0, 3}}, "y", PositionEncoding::kUtf8);
  EXPECT_EQ(document.lines(), Lines{"\xC3\xA9y"});
}

}  // namespace
}  // namespace vx::lsp
