// The command tail and the file names taken from it.
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

TEST(CommandTail, JoinsTrimsAndRaises) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
  };
  const Case cases[] = {
      {{}, ""},
      {{"   my.vx "}, "MY.VX "},  // the trailing blank stays
      {{"demo.vx", "now"}, "DEMO.VX NOW"},
      {{"a\rb"}, "A"},
      {{"Grün.vx"}, "GRüN.VX"},  // only a to z are raised
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(command_tail(static_cast<int>(argv.size()), argv.data()), c.tail);
  }
}

TEST(CommandTail, TypedKeepsTheLetters) {
  const struct {
    std::vector<std::string> args;
    std::string typed;
  } cases[] = {
      {{}, ""},
      {{"   My.vx "}, "My.vx"},
      {{"Demo.vx", "Now"}, "Demo.vx Now"},
      {{"a\rB"}, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(typed_tail(static_cast<int>(argv.size()), argv.data()), c.typed);
  }
}

// The input names of vxc and bat2vx ("None" when blank) and the COC name of
// vxlk (blank: the linker asks).
TEST(CommandTail, FileNameFromTail) {
  const struct {
    std::string tail;
    std::string if_blank;
    std::string name;
  } cases[] = {
      {"HELLO.VX", "None", "hello.vx"},
      {"  PROG.VX  ", "None", "prog.vx"},
      {"MY PROG.VX", "None", "my prog.vx"},
      {"", "None", "None"},
      {"   ", "None", "None"},
      {"  BATCH.BAT  ", "None", "batch.bat"},
      {"MY FILE;X.BAT", "None", "my file;x.bat"},
      {"\xC9T\xC9.BAT", "None", "\xC9t\xC9.bat"},  // only ASCII letters are lowered
      {" HELLO.COC ", "", "hello.coc"},
      {"  ", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tail: \"" + c.tail + "\"");
    EXPECT_EQ(file_name_from_tail(c.tail, c.if_blank), c.name);
  }
}

}  // namespace
}  // namespace vx
