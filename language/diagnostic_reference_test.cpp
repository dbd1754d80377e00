#include "language/diagnostic_reference.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "language/diagnostic_manual.h"

namespace vx {
namespace {

TEST(DiagnosticReference, EntriesAreCompleteAndInCodeOrder) {
  std::string previous;
  for (const DiagnosticEntry& entry : diagnostic_entries()) {
    SCOPED_TRACE(std::string(entry.code));
    EXPECT_EQ(entry.code.size(), 6u);
    EXPECT_TRUE(entry.code.starts_with("VX"));
    EXPECT_LT(previous, std::string(entry.code));
    previous = entry.code;
    EXPECT_FALSE(entry.title.empty());
    EXPECT_FALSE(entry.meaning.empty());
    EXPECT_FALSE(entry.example.empty());
    EXPECT_FALSE(entry.why.empty());
    EXPECT_FALSE(entry.fix.empty());
    EXPECT_EQ(find_diagnostic(entry.code), &entry);
  }
  EXPECT_EQ(find_diagnostic("vx0101"), find_diagnostic("VX0101"));
  EXPECT_EQ(find_diagnostic("VX9999"), nullptr);
}

// Every entry's example gives its own code (so every code the checker can
// give has its entry once each entry is reached by its example).
TEST(DiagnosticReference, EachExampleGivesItsCode) {
  for (const DiagnosticEntry& entry : diagnostic_entries()) {
    SCOPED_TRACE(std::string(entry.code));
    // Met only while a script runs; too long to show whole.
    if (entry.kind == Diagnostic::kRunFailed || entry.kind == Diagnostic::kTooManyVariables) continue;
    std::vector<std::string> lines;
    std::string_view example = entry.example;
    while (true) {
      const std::size_t end = example.find('\n');
      lines.emplace_back(example.substr(0, end));
      if (end == std::string_view::npos) break;
      example.remove_prefix(end + 1);
    }
    bool found = false;
    for (const Finding& finding : check_script(lines).findings) {
      found = found || finding.code == entry.code;
      EXPECT_NE(find_diagnostic(finding.code), nullptr) << finding.code;
      if (const DiagnosticEntry* e = find_diagnostic(finding.code)) {
        EXPECT_EQ(e->severity, finding.severity);
      }
    }
    EXPECT_TRUE(found) << entry.example;
  }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The manual page is the reference's text, and lists exactly its codes.
TEST(DiagnosticReference, ManualPageHoldsEveryEntry) {
  std::ifstream file(std::string(VX_SOURCE_DIR) + "/man/vorlix-diagnostics.7", std::ios::binary);
  ASSERT_TRUE(file);
  const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(page, diagnostics_manual_page())
      << "man/vorlix-diagnostics.7 is out of date: print it anew with vx_diagnostics_page";
  std::set<std::string> listed, table;
  for (std::size_t at = page.find(".SS VX"); at != std::string::npos; at = page.find(".SS VX", at + 1))
    listed.insert(page.substr(at + 4, 6));
  for (const DiagnosticEntry& entry : diagnostic_entries()) table.emplace(entry.code);
  EXPECT_EQ(listed, table);
}

}  // namespace
}  // namespace vx
