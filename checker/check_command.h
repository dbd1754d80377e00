// The command-line face of the script checker: `vxc --check FILE`,
// `vxi --check FILE` (with --format=json before the name) and
// `vxc --explain VXnnnn`; and the one form in which every program writes a
// finding on stderr.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "language/script_check.h"

namespace vx {

/// `FILE:LINE:COLUMN: SEVERITY: MESSAGE [VXnnnn]`, terminal-safe, no line end.
std::string finding_line(std::string_view file, const Finding& finding);
/// The same, appended to `out`.
void append_finding_line(std::string& out, std::string_view file, const Finding& finding);

/// The JSON object of --format=json, no line end.
std::string findings_json(std::string_view file, const ScriptCheck& check);

/// What vxi met while it ran a line: a line no keyword matches, a
/// statement whose failure ended the run, or a GOTO whose label no line
/// holds (the run ends there).
struct RunEvent {
  enum class Met : std::uint8_t { kUnmatchedLine, kFailure, kMissingLabel };
  Met met;
  int line;                    // from 1
  std::string_view statement;  // the statement text vxi reports
  std::string reason;          // kFailure: what failed
};

/// The GNU line vxi writes on stderr for `event`: the checker's finding on
/// that line when it has one of that kind, else one made from the event.
std::string run_report(std::string_view file, const ScriptCheck& check, const RunEvent& event);

/// The entry of `code` as --explain prints it; empty when there is none.
std::string explanation_text(std::string_view code);

/// Answers `program --check [--format=json] FILE` and, for vxc,
/// `program --explain CODE`: writes the answer to stdout and returns the
/// exit status (--check: 0 no finding, 1 some, 2 the file cannot be read;
/// --explain: 0, or 2 for an unknown code). Nothing for any other command
/// line.
std::optional<int> answer_check_or_explain(std::string_view program, int argc, char** argv);

}  // namespace vx
