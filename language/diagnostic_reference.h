// The diagnostics reference: one entry for every kind of finding
// (language/diagnostic_codes.h), with its code, severity, what it means, a
// wrong line, why it is wrong and the fix. `vxc --explain VXnnnn` prints an
// entry; the manual page vorlix-diagnostics(7) holds the same entries (a
// test keeps the two in step).
#pragma once

#include <span>
#include <string_view>

#include "language/diagnostic_codes.h"
#include "language/script_check.h"

namespace vx {

/// Which runs a finding is about. A compile reports those about compiled
/// programs; --check reports all.
enum class Concerns : std::uint8_t { kBoth, kInterpreter };

struct DiagnosticEntry {
  Diagnostic kind;
  std::string_view code;      // "VX0101"
  Severity severity;
  Concerns concerns;
  std::string_view title;     // one line
  std::string_view meaning;   // what the finding says about the script
  std::string_view example;   // a script (lines joined by "\n") that gets it
  std::string_view why;       // why it is wrong, or what happens when it runs
  std::string_view fix;       // what to write instead
};

/// Every entry, in the order of the codes.
std::span<const DiagnosticEntry> diagnostic_entries();

/// The entry of `code` (any letter case), or nullptr.
const DiagnosticEntry* find_diagnostic(std::string_view code);

const DiagnosticEntry& diagnostic_entry(Diagnostic kind);
inline Severity diagnostic_severity(Diagnostic kind) { return diagnostic_entry(kind).severity; }

}  // namespace vx
