// Tests of the compiler's warnings: each source, compiled line by line as the
// line loop does, gives its warnings (line and a piece of the text).
#include "compiler/compile_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// "line: text" for each warning of the source, as the driver's loop sees it.
std::vector<std::string> warnings_for(const std::vector<std::string>& source) {
  CompileWarnings warnings;
  long number = 0;
  bool ended = false;
  for (const std::string& line : source) {
    ++number;
    // Lines behind END are still counted but go to note_line_behind_end without being translated.
    // They are passed with their leading blanks, which that method trims itself.
    if (ended) {
      warnings.note_line_behind_end(number, line);
      continue;
    }
    const std::string_view statement = trim_leading_blanks(line);
    Translation translation;
    // A skipped line keeps the fresh Translation, which has no conditions and writes no record, so
    // an IF still waiting for its statement goes on waiting.
    if (!is_skipped_line(statement)) translate_statement(statement, translation);
    warnings.note_line(number, statement, translation);
    // Set after note_line, so the END line itself is noted like a compiled line.
    ended = translation.result == Translation::Result::kEnd;
  }
  std::vector<std::string> out;
  // Jumps and an IF left without a statement are settled in finish(), so it has to run after the
  // last line.
  for (const CompileWarning& warning : warnings.finish())
    out.push_back(std::to_string(warning.line) + ": " + warning.text);
  return out;
}

// "GOTO later" is read before its label, so it is queued as a jump and dropped in finish(), once
// the label is known. "LET [a] [b]  " stays silent because the character two behind the first "]"
// is "[", a variable.
TEST(CompileWarnings, SourcesThatCompileAsTheyRun) {
  const std::vector<std::vector<std::string>> sources = {
      {"%top", "ECHO hi", "GOTO top"},
      {"GOTO later", "%later", "END"},
      {"  %indented", "GOTO indented"},
      {"DEC [a],[b]  ", "LET [a] [b]  ", "ECHO [a]  ", "ECHO.  ", "TEXT 4  ", "SHELL [a]  ", "PAUSE 1  "},
      {"IF [a]='x' ECHO yes", "IF [a]='x' IF [b]='y' GOTO out", "%out"},
      {"=> a comment  ", "", "REM trailing  "},
  };
  for (const auto& source : sources) {
    SCOPED_TRACE(source.front());
    EXPECT_EQ(warnings_for(source), std::vector<std::string>{});
  }
}

TEST(CompileWarnings, LabelsTheCompiledProgramDoesNotFind) {
  const struct {
    std::vector<std::string> source;
    std::string warning;
  } cases[] = {
      {{"ECHO a", "GOTO nowhere"},
       "2: \"GOTO nowhere\": no line defines the label \"%nowhere\"; the compiled program ends here without a word"},
      {{"%loop  ", "GOTO loop"},
       "2: \"GOTO loop\": the label \"%loop  \" of line 1 matches only when trailing blanks or letter case are "
       "ignored; the compiled program ends here without a word"},
      {{"%loop", "GOTO loop  "}, "2: \"GOTO loop  \": the label \"%loop\" of line 1 matches only when"},
      {{"%loop", "GOTO Loop"}, "2: \"GOTO Loop\": the label \"%loop\" of line 1 matches only when"},
      {{"IF [a]='x' %here", "GOTO here"},
       "2: \"GOTO here\": the label \"%here\" of line 1 stands behind an IF condition"},
      {{"GOTO sub", "END", "%sub", "ECHO in sub"},
       "1: \"GOTO sub\": the label \"%sub\" of line 3 stands behind END, which is not compiled"},
      {{"IF [a]='1' GOTO gone", "ECHO x"}, "1: \"IF [a]='1' GOTO gone\": no line defines the label \"%gone\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.back());
    const std::vector<std::string> warnings = warnings_for(c.source);
    ASSERT_EQ(warnings.size(), 1u);
    // Compares as many characters as the case gives, so the shorter cases check the line, the
    // statement and the reason but not the ending.
    EXPECT_EQ(warnings[0].substr(0, c.warning.size()), c.warning);
  }
}

// In "LET [b]   " the first of the three blanks is the separator and the other two are the value,
// hence a warning. Behind an IF, the kind and operand of the guarded statement decide.
TEST(CompileWarnings, TrailingBlanksKept) {
  const struct {
    std::string line;
    bool warned;
  } cases[] = {
      {"LET [b] hi  ", true},
      {"LET [b]   ", true},  // vxi: nothing to assign; compiled: two blanks
      {"LET [b] [c]  ", false},
      {"ECHO hi  ", true},
      {"ECHOLN hi ", true},
      {"ECHOLN [a] ", false},
      {"ECHO. ", false},
      {"SHELL ls  ", false},  // the shell drops them too
      {"SHELL [cmd] ", false},
      {"IF [a]='x' ECHO yes ", true},
      {"CLS 1 ", false},
      {"XCUR 10  ", false},
      {"INPUT [a] ", false},
      {"ECHO hi", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> warnings = warnings_for({c.line});
    // An empty list is expected, so a warning of another sort fails the case too.
    if (!c.warned) {
      EXPECT_EQ(warnings, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    // The warning quotes the statement without leading blanks; the case lines have none, so the
    // whole line can be expected.
    EXPECT_EQ(warnings[0], "1: \"" + c.line + "\": the compiled program keeps the trailing blanks, vxi drops them");
  }
}

TEST(CompileWarnings, ConditionsThatGuardAnotherLine) {
  // The condition waits for the next record written, over blank lines,
  // comments and lines with errors.
  EXPECT_EQ(warnings_for({"IF [a]='x'", "", "=> note", "FOO", "ECHO y"}),
            std::vector<std::string>{"1: \"IF [a]='x'\": the IF guards no statement; in the compiled program its "
                                     "condition guards the statement of line 5 instead"});
  // The second IF guards its own ECHO, so its record settles the first IF and leaves nothing
  // waiting.
  EXPECT_EQ(warnings_for({"IF NOT [a]='x' REM only a comment", "IF [b]='1' ECHO z"}),
            std::vector<std::string>{"1: \"IF NOT [a]='x' REM only a comment\": the IF guards no statement; in the "
                                     "compiled program its condition guards the statement of line 2 instead"});
  const std::string at_end = ": the IF guards no statement, and no statement follows; in the compiled program its "
                             "condition ends in the runtime error report";
  EXPECT_EQ(warnings_for({"ECHO a", "IF [a]='x' rem"}), std::vector<std::string>{"2: \"IF [a]='x' rem\"" + at_end});
  // END writes no record, so the condition is still waiting when finish() runs and gets the text
  // for the end of the source.
  EXPECT_EQ(warnings_for({"IF [a]='x'", "END"}), std::vector<std::string>{"1: \"IF [a]='x'\"" + at_end});
}

TEST(CompileWarnings, InLineOrder) {
  const std::vector<std::string> warnings = warnings_for({"GOTO a", "ECHO x ", "GOTO b"});
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].substr(0, 3), "1: ");
  EXPECT_EQ(warnings[1].substr(0, 3), "2: ");
  EXPECT_EQ(warnings[2].substr(0, 3), "3: ");
}

}  // namespace
}  // namespace vx
