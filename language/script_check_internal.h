// The script checker's parts (language/script_check*.cpp): what the whole
// script defines, how vxi reads each statement, how vxc translates each line,
// and which lines a run reaches.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "language/diagnostic_codes.h"
#include "language/script_check.h"
#include "language/statement_table.h"

namespace vx::check {

/// The column (from 1, in characters) of byte `index` of `line`.
int column_at(std::string_view line, std::size_t index);
/// Blanks (0x20) removed at both ends.
std::string_view trim_blanks(std::string_view text);
/// Of `names`, the one nearest to `word` (letter case ignored, two letters
/// swapped one edit) when it is near enough to be meant.
std::optional<std::string> nearest(std::string_view word, std::span<const std::string_view> names);
/// The statement behind the IF conditions in front of `text` (a trimmed
/// statement text), trimmed; `text` itself when it is no IF.
std::string_view behind_conditions(std::string_view text);
/// "x" in double quotes (a long text by its ends).
std::string quoted(std::string_view text);
/// True when the whole of `text` is one decimal number (sign, digits, point).
bool is_number_text(std::string_view text);

/// One statement as vxi reads it: a line's text trimmed, or the statement a
/// true IF hands on. Positions count from 1 at its first character.
struct Statement {
  int line;                // from 1
  std::string_view whole;  // the line as written
  std::size_t base;        // byte index in `whole` of position 1
  std::string_view text;   // the statement text

  char at(int position) const {
    return position >= 1 && static_cast<std::size_t>(position) <= text.size()
               ? text[static_cast<std::size_t>(position - 1)]
               : '\0';
  }
  int size() const { return static_cast<int>(text.size()); }
  /// The text from `position` to the end (empty beyond it).
  std::string_view from(int position) const {
    return position >= 1 && static_cast<std::size_t>(position) <= text.size()
               ? text.substr(static_cast<std::size_t>(position - 1))
               : std::string_view();
  }
  /// The text of positions [from, to).
  std::string_view span(int from, int to) const { return this->from(from).substr(0, static_cast<std::size_t>(std::max(0, to - from))); }
  /// The position of the first `delimiter` at or behind `position`, or 0:
  /// the open-ended scan of vxi.
  int find(int position, char delimiter) const {
    const std::size_t at = text.find(delimiter, static_cast<std::size_t>(std::max(1, position) - 1));
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  }
};

class Checker {
 public:
  Checker(std::span<const std::string_view> lines, Symbols symbols, std::span<const KeptTranslation> translated);
  ScriptCheck run();

 private:
  // {==== script_check.cpp: the whole script
  void gather();
  void add(int line, std::string_view whole, std::size_t from, std::size_t to, Diagnostic kind,
           std::string message, std::optional<std::string> replacement = std::nullopt);
  void add(const Statement& s, int from, int to, Diagnostic kind, std::string message,
           std::optional<std::string> replacement = std::nullopt);
  void symbol(ScriptSymbol::Kind kind, const Statement& s, int from, std::string_view name, bool definition);
  bool has_error(int line) const;
  bool has_finding(int line) const;
  void check_reach();
  // Sorted on first use: only a name that is not found asks for them.
  std::span<const std::string_view> sorted_declared_names();
  std::span<const std::string_view> sorted_label_names();
  // }====

  // {==== script_check_statements.cpp: vxi's reading of each statement
  void check_statement(const Statement& s);
  bool run_together(const Statement& s, const StatementInfo& row);
  void unknown_statement(const Statement& s);
  void print(const Statement& s, const StatementInfo& row);
  void input(const Statement& s);
  void declaration(const Statement& s);
  void optional_variable(const Statement& s, const StatementInfo& row);
  void screen_number(const Statement& s, const StatementInfo& row);
  void assignment(const Statement& s);
  void expression(const Statement& s, const StatementInfo& row);
  void condition(const Statement& s);
  void jump(const Statement& s);
  void label_line(const Statement& s);
  /// The variable at `open` ("["): its name up to "]", used; the position
  /// of the "]", or 0 after the finding that it never comes.
  int variable(const Statement& s, int open);
  void use_variable(const Statement& s, int from, std::string_view name);
  template <class What>
  void ignored_text(const Statement& s, int from, What what);
  void check_value(const Statement& s, const StatementInfo& row, int from, std::string_view literal);
  // }====

  // {==== script_check_compiled.cpp: vxc's translation of each line
  void check_compiled();
  void explain_refusal(int line, std::string_view whole, std::string_view text, std::string_view statement,
                       int error);
  // }====

  // Every name below is a view into the script's lines, which outlive the
  // check: no name is copied.
  std::span<const std::string_view> lines_;
  std::span<const KeptTranslation> translated_;  // vxc's, of the first lines
  bool gathers_symbols_;
  ScriptCheck result_;
  std::unordered_map<std::string_view, int> labels_;  // vxi: the label behind "%" -> its first line
  std::unordered_map<std::string_view, int> declared_;  // name -> line of its first DEC
  std::unordered_set<std::string_view> intended_;  // names a DEC meant to declare but did not (reported there)
  std::unordered_set<std::string_view> numbers_;   // CALCVAR targets: they hold number texts
  std::vector<std::string_view> declared_names_;  // with the built-ins: for "did you mean"
  bool declared_names_sorted_ = false;
  std::unordered_map<std::string_view, std::optional<std::string>> nearest_declared_;  // of undeclared names
  std::vector<std::string_view> label_names_;
  bool label_names_sorted_ = false;
  int declarations_seen_ = 0;  // DEC names met so far, in line order
  std::unordered_map<std::string_view, int> first_declared_;  // name -> the line that declared it first
  int end_line_ = 0;  // the first line whose statement is a plain END (vxc's translation stops there)
  std::vector<char> reached_;  // by line index: a run can come by
  // By line index: bit 1 a finding, bit 2 an error.
  std::vector<unsigned char> marks_;
};

}  // namespace vx::check
