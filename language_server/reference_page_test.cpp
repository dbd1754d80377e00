#include "language_server/reference_page.h"

#include <gtest/gtest.h>

#include "language/diagnostic_codes.h"

namespace vx::lsp {
namespace {

// Every code a finding can carry links to an entry of the page.
TEST(ReferencePage, HasAnEntryForEveryCode) {
  const std::string page = diagnostics_reference_page();
  for (std::string_view code : kDiagnosticCodes) {
    SCOPED_TRACE(code);
    EXPECT_NE(page.find("<h2 id=\"" + std::string(code) + "\">"), std::string::npos);
  }
  // An entry with its example.
  EXPECT_NE(page.find("<pre>DEC [name]\nECHOLN [nmae]</pre>"), std::string::npos);
}

TEST(FileAddress, EscapesWhatAnAddressCannotHold) {
  const struct {
    const char* path;
    const char* address;
  } kCases[] = {
      {"/usr/share/doc/vorlix/diagnostics.html", "file:///usr/share/doc/vorlix/diagnostics.html"},
      {"/home/a b/x#y%z", "file:///home/a%20b/x%23y%25z"},
      {"/t/\xC3\xA9", "file:///t/%C3%A9"},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(file_address(row.path), row.address);
  }
}

}  // namespace
}  // namespace vx::lsp
