// The diagnostics reference: one entry for every code the script checker
// gives. `vxc --explain VXnnnn` prints an entry; the manual page
// vorlix-diagnostics(7) describes the same entries (a test holds them in
// step).
#pragma once

#include <span>
#include <string_view>

#include "language/script_check.h"

namespace vx {

struct DiagnosticEntry {
  std::string_view code;      // "VX0101"
  Severity severity;
  std::string_view title;     // one line
  std::string_view meaning;   // what the finding says about the script
  std::string_view example;   // a line (or lines, "\n" between) that gets it
  std::string_view why;       // why it is wrong, or what happens when it runs
  std::string_view fix;       // what to write instead
};

/// Every entry, in the order of the codes.
std::span<const DiagnosticEntry> diagnostic_entries();

/// The entry of `code` (any letter case), or nullptr.
const DiagnosticEntry* find_diagnostic(std::string_view code);

}  // namespace vx
