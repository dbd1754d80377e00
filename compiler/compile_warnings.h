// The compiler's warnings: what the compiled program will do differently
// from vxi without any error report. Collected line by line while the source
// is compiled, handed out once the last line was seen (a GOTO may name a
// label further down). Pure: nothing is printed here.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    long line = 0;
    std::string text;  // the label record's text: "%" and the label
  };
  struct Jump {
    long line;
    std::string statement;
    std::string label;  // "%" and the GOTO's operand, as the program seeks it
  };
  // Labels by their text, the first of each; and by the form in which vxi's
  // trimming and any letter case would match them, the first of each form.
  using Labels = std::unordered_map<std::string, Label>;
  static void add(Labels& labels, long line, std::string_view text);
  void resolve_pending_condition(long line);
  void check_jump(const Jump& jump);

  std::vector<CompileWarning> warnings_;
  // Looked up by views, without a string made for each lookup.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // What the label search finds: the label (behind its "%") and its line.
  std::unordered_map<std::string, long, TextHash, std::equal_to<>> found_;
  Labels near_found_, near_guarded_, near_behind_end_;  // part of a condition record; not compiled
  std::vector<Jump> jumps_;  // to labels not found when the GOTO was read
  // An IF of an earlier line that guards nothing: its condition record
  // waits for the next record written. 0: none.
  long pending_line_ = 0;
  std::string pending_statement_;
};

}  // namespace vx
