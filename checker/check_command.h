// The command-line face of the script checker: `vxc --check FILE`,
// `vxi --check FILE` (with --format=json before the name) and
// `vxc --explain VXnnnn`; and the one form in which every program writes a
// finding on stderr.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "language/script_check.h"

namespace vx {

/// `FILE:LINE:COLUMN: SEVERITY: MESSAGE [VXnnnn]`, terminal-safe, no line end.
std::string finding_line(std::string_view file, const Finding& finding);

/// The JSON object of --format=json, no line end.
std::string findings_json(std::string_view file, const ScriptCheck& check);

/// The entry of `code` as --explain prints it; empty when there is none.
std::string explanation_text(std::string_view code);

/// Answers `program --check [--format=json] FILE` and, for vxc,
/// `program --explain CODE`: writes the answer to stdout and returns the
/// exit status (--check: 0 no finding, 1 some, 2 the file cannot be read;
/// --explain: 0, or 2 for an unknown code). Nothing for any other command
/// line.
std::optional<int> answer_check_or_explain(std::string_view program, int argc, char** argv);

}  // namespace vx
