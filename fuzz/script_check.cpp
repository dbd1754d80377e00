// Fuzz target: the script checker on arbitrary scripts (the input split at
// line feeds, as an editor hands its lines over), with oracles on what every
// user of its findings relies on:
//  - findings in line order, each on a line of the script, with
//    1 <= column < end_column and end_column at most one past the line's
//    last character (counted as the findings count them);
//  - every code has its entry in the diagnostics reference, with the same
//    severity;
//  - every line vxc refuses (up to the END that ends its translation) has an
//    error finding, which vxc then prints;
//  - symbols in line order, their columns within their line;
//  - vxc's check (no symbols, its own translation of each line up to END
//    handed over) gives the same findings, byte for byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_text.h"
#include "core/text.h"
#include "fuzz/fuzz_host.h"
#include "language/diagnostic_reference.h"
#include "language/script_check.h"
#include "language/translator.h"

namespace {

constexpr const char* kTarget = "script_check";

int characters(std::string_view line) {
  int count = 0;
  for (std::size_t i = 0; i < line.size(); i += vx::utf8_sequence_length(line, i)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::string_view text = vx::fuzz::as_text(data, size);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  const vx::ScriptCheck check = vx::check_script(lines);
  int previous = 1;
  std::vector<char> errors(lines.size() + 1, 0);
  for (const vx::Finding& f : check.findings) {
    if (f.line < previous || f.line > static_cast<int>(lines.size()))
      vx::fuzz::oracle_failed(kTarget, "a finding out of line order or beyond the script");
    previous = f.line;
    const int length = characters(lines[static_cast<std::size_t>(f.line - 1)]);
    if (f.column < 1 || f.end_column <= f.column || f.end_column > length + 2)
      vx::fuzz::oracle_failed(kTarget, "a finding's columns out of its line: " + std::string(f.code));
    const vx::DiagnosticEntry* entry = vx::find_diagnostic(f.code);
    if (!entry || entry->severity != f.severity)
      vx::fuzz::oracle_failed(kTarget, "a code without its entry: " + std::string(f.code));
    if (f.severity == vx::Severity::kError) errors[static_cast<std::size_t>(f.line)] = 1;
  }
  std::vector<vx::KeptTranslation> translated;  // as vxc's line loop keeps them
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view statement = vx::trim_leading_blanks(lines[i]);
    vx::Translation translation;
    if (!vx::is_skipped_line(statement)) vx::translate_statement(statement, translation);
    translated.push_back(*vx::keep_translation(translation, lines[i]));
    if (translation.result == vx::Translation::Result::kEnd) break;
    if (translation.result == vx::Translation::Result::kError && !errors[i + 1])
      vx::fuzz::oracle_failed(kTarget, "line " + std::to_string(i + 1) + " is refused by vxc without an error");
  }
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  const vx::ScriptCheck compiled = vx::check_script(views, vx::Symbols::kLeftOut, translated);
  if (compiled.findings.size() != check.findings.size() || !compiled.symbols.empty())
    vx::fuzz::oracle_failed(kTarget, "vxc's check finds other findings than the full check");
  for (std::size_t i = 0; i < check.findings.size(); ++i) {
    const vx::Finding &a = check.findings[i], &b = compiled.findings[i];
    if (a.line != b.line || a.column != b.column || a.end_column != b.end_column || a.code != b.code ||
        a.message != b.message || a.replacement != b.replacement)
      vx::fuzz::oracle_failed(kTarget, "vxc's check differs from the full check at line " + std::to_string(a.line));
  }
  previous = 1;
  for (const vx::ScriptSymbol& s : check.symbols) {
    if (s.line < previous || s.line > static_cast<int>(lines.size()))
      vx::fuzz::oracle_failed(kTarget, "a symbol out of line order or beyond the script");
    previous = s.line;
    if (s.column < 1 || s.end_column < s.column ||
        s.end_column > characters(lines[static_cast<std::size_t>(s.line - 1)]) + 1)
      vx::fuzz::oracle_failed(kTarget, "a symbol's columns out of its line: " + s.name);
  }
  return 0;
}
