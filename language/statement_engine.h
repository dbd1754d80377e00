// The meaning of the statements, written once: the interpreter feeds the
// engine statement texts from script lines, the runtime module the operands
// of the code records it finds in its own file. Where the two read a
// statement differently, a field of `Dialect` says so.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "language/statement_table.h"
#include "common/variable_table.h"

namespace vx {

struct Dialect {
  /// Scans give up at position 255 and a missing delimiter makes the
  /// statement malformed (compiled programs); otherwise a missing delimiter
  /// is a Failure (the interpreter's open-ended scan).
  bool limited_scan;
  /// TEXT, BACK, XCUR and YCUR take their number from the separator on
  /// (the interpreter: TEXT=4 reads "=4"), not from behind it.
  bool number_from_separator;
  /// LET with nothing behind the separator is malformed, not a no-op.
  bool let_needs_value;
  /// IF reads a second operand that is neither quoted nor "[" as a name;
  /// otherwise such an operand is not read and the first name is compared.
  bool if_reads_any_second_name;
  /// The guarded statement of IF starts one character behind the second
  /// operand (a separator), not right behind it.
  bool if_skips_separator;
};

inline constexpr Dialect kInterpreterDialect{
    .limited_scan = false,
    .number_from_separator = true,
    .let_needs_value = false,
    .if_reads_any_second_name = true,
    .if_skips_separator = true,
};
inline constexpr Dialect kCompiledDialect{
    .limited_scan = true,
    .number_from_separator = false,
    .let_needs_value = true,
    .if_reads_any_second_name = false,
    .if_skips_separator = false,
};

enum class Outcome {
  kNext,       // go on with the next statement
  kJump,       // GOTO: label() names the label line sought
  kEnd,        // the program ends
  kGuarded,    // a true IF: the guarded statement starts at guarded_start()
  kMalformed,  // a scan failed (limited scans only)
};

class StatementEngine {
 public:
  using CommandRunner = std::function<void(const std::string&)>;

  /// `run_command` runs a SHELL line; by default through the command
  /// interpreter, with the console flushed before and told after.
  StatementEngine(Console& console, VariableTable& variables, Dialect dialect,
                  CommandRunner run_command = {});

  /// Carries out one statement of kind `kind`. Its operand position p (1 for
  /// the first character of the operand column) is text[base + p - 1].
  /// Comments and label lines do nothing; END, HALT and EXIT end.
  /// Platform failures (colours, cursor, commands) throw Failure.
  Outcome execute(Statement kind, std::string_view text, int base);

  /// Carries out one code record of a compiled program: `record` is its
  /// opcode byte and its operand with the substitution undone. A true IF
  /// carries out its guarded record (the rest of its operand, opcode first)
  /// the same way, and so down the chain; csrlin is refreshed before each.
  /// Never kGuarded; an unknown opcode or an empty record gives kNext.
  Outcome execute_record(std::string_view record);

  /// csrlin (slot 3) = number_text(cursor_row()): before every line the
  /// interpreter reads, before every record a compiled program carries out.
  void refresh_cursor_row();

  /// After kJump: "%" followed by the label.
  const std::string& label() const { return label_; }
  /// After kGuarded: the index in `text` where the guarded statement starts.
  std::size_t guarded_start() const { return guarded_start_; }

 private:
  struct Operand;
  /// The field, kept in token_ until the next scan: a view into the
  /// statement's text, valid while the statement is carried out.
  std::string_view scan(const Operand& op, int& position, char delimiter);

  void print_operand(const Operand& op, bool line);
  bool number_operand(const Operand& op, int literal_from, float& x);
  void screen_setting(Statement kind, const Operand& op);
  void declare(const Operand& op);
  void input(const Operand& op);
  void pause(const Operand& op);
  void shell(const Operand& op);
  void clear(const Operand& op);
  void let(const Operand& op);
  bool operand_value(const Operand& op, int& position, bool quoted, std::string_view& value);
  void calculate(const Operand& op);
  void link(const Operand& op);
  Outcome condition(const Operand& op);
  void set_label(std::string_view operand);

  Console& console_;
  VariableTable& variables_;
  Dialect dialect_;
  CommandRunner run_command_;

  // Working values kept from one statement to the next: an operand naming
  // an undeclared variable leaves the value it would have set as it was.
  std::string_view token_;         // the last scan's field (this statement only)
  std::string comparison_buffer_;  // IF
  std::string value_buffer_;       // LET
  std::string text_accumulator_;   // LINKVAR
  float accumulator_ = 0;          // CALCVAR
  float operand_value_ = 0;        // CALCVAR

  std::string label_;
  std::size_t guarded_start_ = 0;
  // csrlin's text and the row it was made for (0: none yet): most
  // statements leave the row as it was.
  int csrlin_row_ = 0;
  std::string csrlin_text_;
};

}  // namespace vx
