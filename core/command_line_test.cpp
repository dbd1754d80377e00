// The Windows command line's quoting, a table of arguments and their form;
// its split, a table of lines and their arguments. (That the system splits
// such lines alike: common/files_windows_test.cpp.)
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

using Words = std::vector<std::string>;

const struct {
  const char* line;
  Words words;
} kSplitCases[] = {
    // the program's name: to a blank, or between quotes without escapes
    {"vxi.exe hello.vx", {"vxi.exe", "hello.vx"}},
    {"\"C:\\Program Files\\vx\\vxi.exe\" a", {"C:\\Program Files\\vx\\vxi.exe", "a"}},
    {"\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
    {"vxi.exe", {"vxi.exe"}},
    // blanks and tabs between arguments, any number, at the end too
    {"p  a\t b   ", {"p", "a", "b"}},
    {"p \"\"", {"p", ""}},
    {"p \"a b\" c", {"p", "a b", "c"}},
    {"p a\"b c\"d e", {"p", "ab cd", "e"}},
    {"p \"unclosed blank", {"p", "unclosed blank"}},
    // backslashes: plain, except in front of a quote
    {"p C:\\dir\\ x", {"p", "C:\\dir\\", "x"}},
    {"p \\\\server\\share", {"p", "\\\\server\\share"}},
    {"p a\\\"b", {"p", "a\"b"}},                // 1: a quote
    {"p a\\\\\"b c\"", {"p", "a\\b c"}},         // 2: one, the quote acts
    {"p a\\\\\\\"b", {"p", "a\\\"b"}},            // 3: one and a quote
    {"p \"C:\\my dir\\\\\"", {"p", "C:\\my dir\\"}},
    // two quotes inside a quoted part stand for one
    {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
    // other characters, UTF-8 among them, as they are
    {"p semi;colon&pipe| Gr\xC3\xBCn.vx", {"p", "semi;colon&pipe|", "Gr\xC3\xBCn.vx"}},
};

TEST(WindowsCommandLine, SplitsLikeWindowsPrograms) {
  for (const auto& c : kSplitCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(split_windows_command_line(c.line), c.words);
  }
}

TEST(WindowsCommandLine, QuotedArgumentsSplitBackIntoThemselves) {
  const std::vector<Words> cases = {
      {"hello.coc"},
      {"my prog; $(x) 'q'.coc"},
      {"", "a"},
      {"say \"hi\"", "C:\\dir\\", "C:\\my dir\\", "a\\\\\"b", "\\\\server\\share"},
      {"tab\tand blank", "Gr\xC3\xBCn.vx"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    Words expected = {"C:\\Program Files\\vx.exe"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(split_windows_command_line(windows_command_line(expected[0], args)), expected);
  }
}


}  // namespace
}  // namespace vx
