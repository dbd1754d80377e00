#include "core/display_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(DisplayText, ScriptBytesCannotActOnTheTerminal) {
  const struct {
    std::string_view text, safe, utf8;
  } cases[] = {
      {"plain text", "plain text", "plain text"},
      {"\x1B[?25l", "^[[?25l", "\x1B[?25l"},               // ESC, and the rest as it is
      {std::string_view("a\0b\x07\t\x7F", 6), "a^@b^G^I^?", std::string_view("a\0b\x07\t\x7F", 6)},
      {"\xC3\xA4 \xE2\x82\xAC", "\xC3\xA4 \xE2\x82\xAC", "\xC3\xA4 \xE2\x82\xAC"},  // UTF-8 as it is
      {"\xB8", "\xC2\xA9", "\xC2\xA9"},                     // code page 850: the copyright sign
      {"\xC3", "\xE2\x94\x9C", "\xE2\x94\x9C"},             // a cut sequence: its lead byte's character
      {"\xED\xA0\x80", "\xC3\x9D\xC3\xA1\xC3\x87", "\xC3\x9D\xC3\xA1\xC3\x87"},  // no surrogates
      {"\x9B", "\xC3\xB8", "\xC3\xB8"},                     // the 8-bit CSI is no control here
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal_safe(c.text), c.safe) << c.text;
    EXPECT_EQ(as_utf8(c.text), c.utf8) << c.text;
    std::string line = "file.vx:";
    append_terminal_safe(line, c.text);
    EXPECT_EQ(line, "file.vx:" + std::string(c.safe)) << c.text;
  }
}

}  // namespace
}  // namespace vx
