// `bat2vx --translate`: a batch file's commands, control flow included,
// turned into script statements that print what cmd prints, in vxi and in a
// compiled program alike. What has no faithful translation stays a `Shell`
// line behind a `REM` line that says why.
#pragma once

#include <string>
#include <vector>

#include "converter/batch_text.h"

namespace vx::batch {

/// One command of a logical line, as cmd parses it.
struct Command {
  enum class Kind { kSimple, kIf, kFor, kGroup };
  Kind kind = Kind::kSimple;
  std::string text;  // kSimple: the command, without its leading blanks and "@"
  // kIf: `if [not] left==right`, `if [not] defined left`.
  bool negate = false;
  bool defined_test = false;
  std::string left, right;
  std::vector<Command> then_part, else_part;
  // kFor: `for [/l] %%letter in (list) do body`; kGroup: body alone.
  bool counting = false;
  char letter = 0;
  std::string list;
  std::vector<Command> body;
};

/// Parses one logical line (a block may span lines, joined by "\n"). False
/// with the reason when it holds what has no translation; `incomplete` when
/// a "(" is still open at its end (the next line belongs to it).
bool parse_line(const std::string& text, std::vector<Command>& out, std::string& reason, bool& incomplete);

struct BatchTranslation {
  std::vector<std::string> script;  // without the final "End"
  long translated = 0;  // batch lines translated (comments and empty lines too)
  long kept = 0;        // batch lines kept as Shell lines
};

/// Translates the lines of a batch file (as read, without their ends).
BatchTranslation translate_batch(const std::vector<std::string>& lines);

}  // namespace vx::batch
