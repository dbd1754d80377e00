// The script checker and the compiler agree: every line vxc refuses gets an
// error finding (vxc prints the checker's findings on stderr beside its
// statement error reports), and what the checker calls a broken form vxc
// refuses too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "language/translator.h"
#include "language/diagnostic_codes.h"
#include "language/script_check.h"

namespace vx {
namespace {

// The lines of a script file, their ends removed.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  // Binary mode leaves the line ends as they are in the file, so the "\r" of a "\r\n" is removed
  // below on any platform.
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void expect_agreement(const std::vector<std::string>& lines, const std::string& name) {
  const ScriptCheck check = check_script(lines);
  // The codes for which agreement must hold in both directions. The set is built once and holds
  // views, so the text of the codes has to outlive it.
  static const std::set<std::string_view> kForms = {
      code_of(Diagnostic::kMissingBracket),  code_of(Diagnostic::kMissingQuote),   code_of(Diagnostic::kInputForm),
      code_of(Diagnostic::kDeclarationForm), code_of(Diagnostic::kAssignmentForm), code_of(Diagnostic::kCalculationForm),
      code_of(Diagnostic::kLinkForm),        code_of(Diagnostic::kMissingOperand), code_of(Diagnostic::kRefusedByCompiler),
      code_of(Diagnostic::kBeyondColumn253)};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = trim_leading_blanks(lines[i]);
    const bool refused = !is_skipped_line(text) && translate_statement(text).result == Translation::Result::kError;
    // Lines behind END are not compiled, so vxc cannot refuse them whatever the checker finds
    // there. The END line itself is not compared either.
    if (!refused && translate_statement(text).result == Translation::Result::kEnd) break;  // not compiled further
    bool error = false, form = false;
    for (const Finding& f : check.findings) {
      if (f.line != static_cast<int>(i) + 1) continue;
      error = error || f.severity == Severity::kError;
      form = form || kForms.count(f.code);
    }
    // A refused line needs at least one error finding. An error on a line that vxc accepts passes
    // here; the next check fails it if its code is in kForms.
    EXPECT_TRUE(!refused || error) << name << ":" << i + 1 << ": " << lines[i];
    EXPECT_TRUE(!form || refused) << name << ":" << i + 1 << ": " << lines[i];
  }
}

TEST(ScriptAgreement, LinesVxcRefusesHaveAnError) {
  const char* lines[] = {
      "ECHOLN",          "ECHO",           "CLS",           "TEXT",           "BACK",        "XCUR",
      "YCUR",            "LET [a]",        "LET [a]=",      "LET a b",        "INPUT a",     "INPUT  [a]",
      "DEC a",           "DEC [a",         "DEC [a],b",     "ECHOLN [a",      "PAUSE [a",    "SHELL [a",
      "CALCVAR [a]=[a]", "CALCVAR [a]=1+2", "CALCVAR [a]=[a] + '1'", "CALCVAR [a]=[a]+'1' x", "LINKVAR [a]='x'",
      "LINKVAR a='x'+'y'", "IF [a]=x ECHO y", "IF [a]<>'y' ECHO n", "IF [a] = 'x' ECHO y", "IF [a]='x'ECHO y",
      "IF [a]='x'  ECHO y", "IF [a]='x", "IF a='x' ECHO y", "IF NOT [a]=[b", "FOO", "ECOHLN x", "IF [a]='x' FOO",
      "CALCVAR [a]=[a]+'1'  ", "IF [a]='x' ECHO y  ", "ECHO hi", "ECHOLN [a] tail", "GOTO", "  TEXT 4",
  };
  // Each line gets a script of its own, so one broken line cannot affect the next. The DEC in
  // front declares the variables the lines use, which makes the tested line number 2 in a failure
  // message.
  for (const char* line : lines) expect_agreement({"DEC [a],[b]", line}, line);
}

TEST(ScriptAgreement, OnEveryScriptOfTheTree) {
  int scripts = 0;
  for (const char* folder : {"examples", "tests"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VX_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".vx") continue;
      expect_agreement(read_lines(entry.path()), entry.path().string());
      ++scripts;
    }
  }
  // Without this, a walk that met no scripts would pass with nothing compared; at least six are
  // needed.
  EXPECT_GT(scripts, 5);
}

}  // namespace
}  // namespace vx
