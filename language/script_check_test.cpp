#include "language/script_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// The one finding a script gives (its line is the last of the script).
struct OneFinding {
  std::vector<std::string> script;
  std::string code;
  int column, end_column;
  std::string message;
  std::optional<std::string> replacement;
};

TEST(ScriptCheck, EachMistakeGivesOneFindingAtItsPlace) {
  const OneFinding cases[] = {
      {{"ECOHLN Hello"}, "VX0101", 1, 7,
       "expected a statement keyword (ECHOLN, DEC, IF, ...): found \"ECOHLN\"; did you mean ECHOLN?", "ECHOLN"},
      {{"DEC [name]", "ECHOLN [nmae]"}, "VX0201", 9, 13, "no DEC declares [nmae]; did you mean [name]?", "name"},
      {{"%loop", "GOTO lop"}, "VX0301", 6, 9,
       "GOTO needs a label that a line defines: no line is %lop; did you mean %loop?", "loop"},
      {{"ECHOLN x", "   "}, "VX0102", 1, 4, "", ""},
      {{"  \xC3\xA4 ECOHLN x"}, "VX0101", 3, 4, "", std::nullopt},  // a character, not two bytes
  };
  for (const OneFinding& c : cases) {
    SCOPED_TRACE(c.script.back());
    const ScriptCheck check = check_script(c.script);
    ASSERT_EQ(check.findings.size(), 1u);
    const Finding& f = check.findings[0];
    EXPECT_EQ(f.line, static_cast<int>(c.script.size()));
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.column, c.column);
    EXPECT_EQ(f.end_column, c.end_column);
    if (!c.message.empty()) {
      EXPECT_EQ(f.message, c.message);
      EXPECT_EQ(f.replacement, c.replacement);
    }
  }
}

TEST(ScriptCheck, CorrectScriptsGiveNothing) {
  const std::vector<std::string> scripts[] = {
      {"DEC [a],[b]", "LET [a] x", "%top", "ECHOLN [a]", "IF [a] 'x' GOTO top", "END"},
      {"", "REM anything", "ECHOLN [ownname] [cmdln] [csrlin]"},
  };
  for (const auto& script : scripts)
    for (const Finding& f : check_script(script).findings) ADD_FAILURE() << f.line << ": " << f.message;
}

}  // namespace
}  // namespace vx
