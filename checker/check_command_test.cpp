/*
 * Pins the exact text of a finding's line, the JSON object and the reports of a run, and
 * spot-checks an --explain entry. The first two tests build their findings by hand; the last one
 * takes them from check_script, so its expected strings also change when the checker's wording
 * does.
 */
#include "checker/check_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vx {
namespace {

TEST(CheckCommand, GnuLineIsTerminalSafe) {
  // The end column 7 does not show in the line, and the ESC byte must come out as ^[.
  const Finding finding{3, 1, 7, Severity::kError, "VX0101", "found \"\x1B[?25l\"", std::nullopt};
  EXPECT_EQ(finding_line("a\x07.vx", finding), "a^G.vx:3:1: error: found \"^[[?25l\" [VX0101]");
}

TEST(CheckCommand, JsonHasTheAgreedForm) {
  ScriptCheck check;
  // 0xB8 alone is not valid UTF-8; the expected output has it as ©.
  check.findings.push_back({3, 1, 7, Severity::kError, "VX0101", "bad \xB8", "ECHOLN"});
  check.findings.push_back({4, 2, 3, Severity::kWarning, "VX0201", "w", std::nullopt});
  EXPECT_EQ(findings_json("s.vx", check),
            R"({"file":"s.vx","findings":[{"line":3,"column":1,"end_column":7,"severity":"error",)"
            R"("code":"VX0101","message":"bad ©","replacement":"ECHOLN"},{"line":4,"column":2,)"
            R"("end_column":3,"severity":"warning","code":"VX0201","message":"w"}]})");
  EXPECT_EQ(findings_json("e.vx", {}), R"({"file":"e.vx","findings":[]})");
}

TEST(CheckCommand, ExplainPrintsTheEntry) {
  // The code is asked for in small letters, yet the heading shows the entry's own spelling.
  const std::string text = explanation_text("vx0101");
  EXPECT_TRUE(text.starts_with("VX0101 (error): ")) << text;
  EXPECT_NE(text.find("    ECOHLN Hello\n"), std::string::npos) << text;
  EXPECT_EQ(explanation_text("VX9999"), "");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// What vxi writes for what it meets: the checker's finding of that kind on
// the line where it has one, else a line made from the event.
TEST(CheckCommand, RunReportsTakeTheCheckersWords) {
  const ScriptCheck check = check_script({"DEC [a]", "ECOHLN x", "XCUR 81", "GOTO nowhere", "TEXT [a]"});
  using Met = RunEvent::Met;
  const struct {
    RunEvent event;
    std::string line;
  } cases[] = {
      {{Met::kUnmatchedLine, 2, "ECOHLN x", ""},
       "s.vx:2:1: error: expected a statement keyword such as ECHOLN, DEC or IF: found \"ECOHLN\"; did you mean "
       "ECHOLN? [VX0101]"},
      {{Met::kFailure, 3, "XCUR 81", "column 81 out of range"},
       "s.vx:3:6: error: expected a column 1 to 80: found 81; the run ends there with the usage line [VX0402]"},
      {{Met::kMissingLabel, 4, "GOTO nowhere", ""},
       "s.vx:4:6: error: expected a label that a line defines: no line is %nowhere, so the run ends here without a "
       "word [VX0301]"},
      {{Met::kFailure, 5, "TEXT [a]", "foreground colour 40 out of range"},
       "s.vx:5:1: error: TEXT [a] failed when it ran: foreground colour 40 out of range [VX0118]"},
      {{Met::kUnmatchedLine, 3, "CHO \x1B", ""},  // no such finding on the line: made, and escaped
       "s.vx:3:1: error: expected a statement keyword such as ECHOLN, DEC or IF: found \"CHO ^[\" [VX0101]"},
  };
  // EXPECT_EQ lets the remaining cases run after one fails.
  for (const auto& c : cases) EXPECT_EQ(run_report("s.vx", check, c.event), c.line);
}

}  // namespace
}  // namespace vx
