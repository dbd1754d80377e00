// The Windows command line's quoting, a table of arguments and their form.
#include "core/command_line.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(WindowsCommandLine, QuotesEachArgument) {
  const struct {
    std::string argument, quoted;
  } cases[] = {
      {"hello.coc", "hello.coc"},
      {"", "\"\""},
      {"my prog.coc", "\"my prog.coc\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\"", "\"\\\"\""},
      {"C:\\dir\\file", "C:\\dir\\file"},      // backslashes alone stay
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  // doubled before the closing quote
      {"a\\\"b", "\"a\\\\\\\"b\""},            // and before an inner quote
      {"a\\\\ b", "\"a\\\\ b\""},              // not before anything else
      {"semi;colon&pipe|", "semi;colon&pipe|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(quote_windows_argument(c.argument), c.quoted);
  }
}

TEST(WindowsCommandLine, ProgramThenArguments) {
  EXPECT_EQ(windows_command_line("vxlk.exe", {"hello.coc"}), "vxlk.exe hello.coc");
  EXPECT_EQ(windows_command_line("C:\\Program Files\\vx\\vxlk.exe", {"a b", ""}),
            "\"C:\\Program Files\\vx\\vxlk.exe\" \"a b\" \"\"");
  EXPECT_EQ(windows_command_line("C:\\tools\\", {}), "C:\\tools\\");
}

}  // namespace
}  // namespace vx
