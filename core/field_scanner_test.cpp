// The field scanner: fields, positions, and where each form gives up.
#include "core/field_scanner.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace vx {
namespace {

// `start` and `position_after` count from 1. In "LET [count] x" the scan starts at 6 and finds ']'
// at 11, so it ends at 12.
struct ScanCase {
  std::string text;
  int start;
  char delimiter;
  std::string field;
  int position_after;
};

TEST(FieldScanner, OpenEndedTakesUpToTheDelimiter) {
  const ScanCase cases[] = {
      {"LET [count] x", 6, ']', "count", 12},
      {"[]", 2, ']', "", 3},
      {"ab]cd]", 1, ']', "ab", 4},
      {"ab]cd]", 4, ']', "cd", 7},
      {"'it''s'", 2, '\'', "it", 5},
      {"x]", 0, ']', "x", 3},  // a position before the text holds nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " from " + std::to_string(c.start));
    int position = c.start;
    EXPECT_EQ(scan_field(c.text, position, c.delimiter), c.field);
    EXPECT_EQ(position, c.position_after);
  }
}

TEST(FieldScanner, OpenEndedFailsWithoutDelimiter) {
  // From position 2 none of these has a delimiter ahead: in "]" it stands before the start, and
  // the empty text ends before it.
  for (std::string text : {"ECHOLN [name", "", "]", "abc"}) {
    SCOPED_TRACE(text);
    int position = 2;
    EXPECT_THROW(scan_field(text, position, ']'), Failure);
    // The throw must come before the position is written, so a caller that catches the Failure
    // still has its old place.
    EXPECT_EQ(position, 2);
  }
}

TEST(FieldScanner, LimitedFormGivesUpAtPosition255) {
  struct LimitCase {
    int delimiter_at;  // 0: no delimiter
    int start;
    bool fails;
    int position_after;
  };
  // Two ways of giving up show here. A start below 254 whose search fails ends at 255; a start
  // from 254 on fails at once and moves by one, so 300 becomes 301.
  const LimitCase cases[] = {
      {253, 1, false, 254}, {254, 1, true, 255}, {255, 1, true, 255},
      {0, 1, true, 255},    {5, 1, false, 6},    {253, 253, false, 254},
      {254, 254, true, 255}, {0, 300, true, 301}, {2, 2, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("delimiter at " + std::to_string(c.delimiter_at) + ", start " + std::to_string(c.start));
    // Longer than the limit, so that the limit and not the end of the text stops the scan.
    std::string text(400, 'x');
    if (c.delimiter_at > 0) text[c.delimiter_at - 1] = '#';
    int position = c.start;
    bool failed = false;
    std::string field = scan_field_limited(text, position, '#', failed);
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(position, c.position_after);
    if (!c.fails) {
      // The field excludes its delimiter: from 1 to a delimiter at 253 it holds 252 characters.
      EXPECT_EQ(field.size(), static_cast<std::size_t>(c.delimiter_at - c.start));
    }
  }
}

TEST(FieldScanner, LimitedFormOnShortTexts) {
  int position = 2;
  bool failed = false;
  EXPECT_EQ(scan_field_limited("[]", position, ']', failed), "");
  EXPECT_FALSE(failed);
  EXPECT_EQ(position, 3);

  // Running out of text counts as giving up too: the position becomes 255 although the text has
  // four characters.
  position = 1;
  scan_field_limited("none", position, '#', failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(position, 255);
}

}  // namespace
}  // namespace vx
