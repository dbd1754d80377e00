// Code records shown as statement text.
#include "runtime/record_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(RecordText, KeywordAndOperandInClear) {
  const struct {
    std::string_view record;
    const char* text;
  } cases[] = {
      // The operand column holds the separator (ECHOLN, ECHO) or not (CALCVAR).
      {"\xAF Hello", "ECHOLN Hello"},
      {"\xAF[a]", "ECHOLN[a]"},
      {"\x3E.", "ECHO."},
      {"\xF1[i]=[i]+'1'", "CALCVAR [i]=[i]+'1'"},
      {"\x95loop ", "GOTO loop "},
      {"\x2A", "HALT"},
      {"\x91", "END"},
      {"\x8C", "BEEP"},
      // IF: the condition, then the guarded record, nested too.
      {"\x80[a]='x'\x3E yes", "IF [a]='x' ECHO yes"},
      {"\x80NOT [i]=' 10'\x95next", "IF NOT [i]=' 10' GOTO next"},
      {"\x80[a]=[b]\x80[c]='d'\x2A", "IF [a]=[b] IF [c]='d' HALT"},
      {"\x80[a]='x'", "IF [a]='x' "},  // the guarded record is the next one
      // Damaged and unknown records show what they hold.
      {"\x80[a]=x", "IF [a]=x"},
      {"\x12" "abc", "<0x12>abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(record_text(c.record), c.text);
  }
}

}  // namespace
}  // namespace vx
