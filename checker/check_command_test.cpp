#include "checker/check_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vx {
namespace {

TEST(CheckCommand, GnuLineIsTerminalSafe) {
  const Finding finding{3, 1, 7, Severity::kError, "VX0101", "found \"\x1B[?25l\"", std::nullopt};
  EXPECT_EQ(finding_line("a\x07.vx", finding), "a^G.vx:3:1: error: found \"^[[?25l\" [VX0101]");
}

TEST(CheckCommand, JsonHasTheAgreedForm) {
  ScriptCheck check;
  check.findings.push_back({3, 1, 7, Severity::kError, "VX0101", "bad \xB8", "ECHOLN"});
  check.findings.push_back({4, 2, 3, Severity::kWarning, "VX0201", "w", std::nullopt});
  EXPECT_EQ(findings_json("s.vx", check),
            R"({"file":"s.vx","findings":[{"line":3,"column":1,"end_column":7,"severity":"error",)"
            R"("code":"VX0101","message":"bad ©","replacement":"ECHOLN"},{"line":4,"column":2,)"
            R"("end_column":3,"severity":"warning","code":"VX0201","message":"w"}]})");
  EXPECT_EQ(findings_json("e.vx", {}), R"({"file":"e.vx","findings":[]})");
}

TEST(CheckCommand, ExplainPrintsTheEntry) {
  const std::string text = explanation_text("vx0101");
  EXPECT_TRUE(text.starts_with("VX0101 (error): ")) << text;
  EXPECT_NE(text.find("    ECOHLN Hello\n"), std::string::npos) << text;
  EXPECT_EQ(explanation_text("VX9999"), "");
}

}  // namespace
}  // namespace vx
