// The compiler's warnings: what the compiled program will do differently
// from vxi without any error report. Collected line by line while the source
// is compiled, handed out once the last line was seen (a GOTO may name a
// label further down). Pure: nothing is printed here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/translator.h"

namespace vx {

struct CompileWarning {
  long line;         // the source line it is about
  std::string text;  // what differs, without the line number
};

class CompileWarnings {
 public:
  /// Looks at a line the line loop translated (or passed over: blank lines
  /// and "=>" comments give kNothing without conditions). `line` is its
  /// number, `statement` the line without its leading blanks.
  void note_line(long line, std::string_view statement, const Translation& translation);

  /// A line behind END, which the compiler does not translate: a label there
  /// is one that vxi finds and the compiled program does not hold.
  void note_line_behind_end(long line, std::string_view statement);

  /// The warnings, in the order of their lines; call once, after the last
  /// line was noted.
  std::vector<CompileWarning> finish();

 private:
  struct Label {
    long line;
    std::string text;  // the label record's text: "%" and the label
  };
  struct Jump {
    long line;
    std::string statement;
    std::string label;  // "%" and the GOTO's operand, as the program seeks it
  };
  void resolve_pending_condition(long line);
  void check_jump(const Jump& jump);

  std::vector<CompileWarning> warnings_;
  std::vector<Label> labels_;            // found by the label search
  std::vector<Label> labels_guarded_;    // part of a condition record
  std::vector<Label> labels_behind_end_; // never compiled
  std::vector<Jump> jumps_;
  // An IF of an earlier line that guards nothing: its condition record
  // waits for the next record written. 0: none.
  long pending_line_ = 0;
  std::string pending_statement_;
};

}  // namespace vx
