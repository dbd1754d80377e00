// cmd's parse of a batch-file line for `bat2vx --translate`: the commands
// of a line (a block may span lines), with if, for, groups and "&". Pure.
#pragma once

#include <string>
#include <vector>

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

}  // namespace vx::batch
