// The meaning of the statements, written once: the interpreter feeds the
// engine statement texts from script lines, the runtime module the operands
// of the code records it finds in its own file. Where the two read a
// statement differently, a field of `Dialect` says so.
//
// A statement is decoded once into the form the engine runs (operands taken
// apart, names kept with the slot they were found in, literals with their
// numbers) and then run as often as the program comes by; execute() and
// execute_record() decode and run in one step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/variable_table.h"
#include "language/statement_table.h"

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

/// One operand of a decoded statement.
struct DecodedOperand {
  enum class Form : std::uint8_t {
    kVariable,   // a name, looked up when the statement runs
    kLiteral,    // a text (and its number, for the statements that count)
    kDot,        // ECHO. and ECHOLN.
    kNothing,    // LET with nothing behind the separator
    kFirstName,  // a compiled IF's second operand that is not read: the
                 // first name's text is compared
  };
  Form form = Form::kLiteral;
  char mark = 0;          // CALCVAR: the operator in front of the operand
  /// IF: the literal is number_text(number) of a whole number of a
  /// magnitude below 10000000.
  bool whole = false;
  float number = 0;       // to_number(text), for literals of counting statements and IF
  std::string_view text;  // the literal, or the variable's name
  VariableTable::Lookup lookup;  // where the name was found last
};

/// One statement as the engine runs it. Its texts are views into the
/// program's text, which must outlive it.
struct DecodedStatement {
  static constexpr std::int64_t kNoTarget = -1;

  Statement kind = Statement::kRemark;
  /// False for a line no keyword matches (vxi reports it): not to be run.
  bool matched = true;
  bool negated = false;  // IF NOT
  /// A scan behind the decoded operands finds no delimiter: the statement
  /// does what stands in front of it, then fails (Failure in the
  /// interpreter's dialect, kMalformed in the compiled one).
  bool fails = false;
  char missing = 0;  // the delimiter that does not come
  std::uint32_t first_operand = 0, operand_count = 0;
  /// The text the statement was decoded from (vxi's unmatched-line report
  /// shows it).
  std::string_view text;
  /// IF: where in `text` the guarded statement starts. A true IF is
  /// followed by that statement, decoded right behind it.
  std::size_t guarded_start = 0;
  std::string label;  // GOTO: "%" and the label
  /// GOTO: where the caller found the label, kept by the caller while the
  /// program's text stays as it is.
  std::int64_t target = kNoTarget;
};

/// Statements decoded once, and their operands.
struct DecodedProgram {
  std::vector<DecodedStatement> statements;
  std::vector<DecodedOperand> operands;
  void clear() {
    statements.clear();
    operands.clear();
  }
};

class StatementEngine {
 public:
  using CommandRunner = std::function<void(const std::string&)>;

  /// `run_command` runs a SHELL line; by default through the command
  /// interpreter, with the console's input given back before and the
  /// console told after.
  StatementEngine(Console& console, VariableTable& variables, Dialect dialect,
                  CommandRunner run_command = {});

  /// Decodes one statement of kind `kind` and appends it to `program`;
  /// returns its index. Its operand position p (1 for the first character
  /// of the operand column) is text[base + p - 1]. `text` must outlive the
  /// decoded statement. A true IF's guarded statement is not decoded here.
  std::size_t decode(Statement kind, std::string_view text, int base, DecodedProgram& program);
  /// Decodes one code record of a compiled program (its opcode byte and its
  /// operand with the substitution undone) and, behind an IF, the guarded
  /// record and so down the chain. An unknown opcode or an empty record
  /// decodes as a statement that does nothing. Returns the first index.
  std::size_t decode_record(std::string_view record, DecodedProgram& program);

  /// Carries out the decoded statement at `index`. Comments and label lines
  /// do nothing; END, HALT and EXIT end; kGuarded: the guarded statement is
  /// the one at index + 1. Platform failures (colours, cursor, commands) and
  /// the interpreter's failed scans throw Failure.
  Outcome run(DecodedProgram& program, std::size_t index);
  /// Carries out a record decoded by decode_record with its chain: csrlin is
  /// refreshed before each record. Never kGuarded; `index` is left at the
  /// statement whose outcome it is (the GOTO, after kJump).
  Outcome run_record(DecodedProgram& program, std::size_t& index) {
    for (;; ++index) {
      refresh_cursor_row();
      const Outcome outcome = run(program, index);
      if (outcome != Outcome::kGuarded) return outcome;
    }
  }

  /// Decodes and carries out one statement (see decode and run).
  Outcome execute(Statement kind, std::string_view text, int base);
  /// Decodes and carries out one code record with its chain (see
  /// decode_record and run_record).
  Outcome execute_record(std::string_view record);

  /// csrlin (slot 3) = number_text(cursor_row()): before every line the
  /// interpreter reads, before every record a compiled program carries out.
  void refresh_cursor_row() {
    const int row = console_.cursor_row();
    if (row == csrlin_row_ && variables_.version(VariableTable::kCursorRow) == csrlin_version_) return;
    set_cursor_row(row);
  }

  /// After kJump from execute or execute_record: "%" followed by the label.
  const std::string& label() const { return label_; }
  /// After kGuarded from execute: the index in `text` where the guarded
  /// statement starts.
  std::size_t guarded_start() const { return guarded_start_; }

 private:
  class Decoder;
  void set_cursor_row(int row);
  /// A statement whose scan found no delimiter: Failure in the
  /// interpreter's dialect, kMalformed in the compiled one.
  Outcome fail(const DecodedStatement& statement);

  [[gnu::always_inline]] int slot_of(DecodedOperand& operand) const {
    return variables_.find_variable(operand.text, operand.lookup);
  }
  Outcome run_other(DecodedStatement& s, DecodedOperand* operands);
  Outcome print(DecodedStatement& s, DecodedOperand* operands, bool line);
  bool number(DecodedOperand& operand, float& x);
  void screen_setting(Statement kind, DecodedOperand& operand);
  void pause(DecodedOperand& operand);
  Outcome let(DecodedStatement& s, DecodedOperand* operands);
  Outcome calculate(DecodedStatement& s, DecodedOperand* operands);
  Outcome link(DecodedStatement& s, DecodedOperand* operands);
  Outcome condition(DecodedStatement& s, DecodedOperand* operands);
  bool equals_comparison_number(DecodedOperand& second);
  const std::string& comparison_text();

  Console& console_;
  VariableTable& variables_;
  Dialect dialect_;
  CommandRunner run_command_;

  // Working values kept from one statement to the next: an operand naming
  // an undeclared variable leaves the value it would have set as it was.
  // IF's buffer: its text, or while comparison_is_number_ the text of
  // comparison_number_ (a whole number, see VariableTable::whole_number),
  // yet to be written into it.
  std::string comparison_buffer_;
  bool comparison_is_number_ = false;
  float comparison_number_ = 0;
  std::string value_buffer_;       // LET
  std::string text_accumulator_;   // LINKVAR
  float accumulator_ = 0;          // CALCVAR
  float operand_value_ = 0;        // CALCVAR
  // The slot whose value equals text_accumulator_, and its write count
  // then (kNotFound: none): LINKVAR [t]=[t]+... then appends to both
  // instead of copying the whole text twice.
  int accumulator_slot_ = VariableTable::kNotFound;
  std::uint32_t accumulator_version_ = 0;

  std::string label_;
  std::size_t guarded_start_ = 0;
  DecodedProgram scratch_;  // what execute and execute_record decode into
  // csrlin's text, the row it was made for (0: none yet) and slot 3's write
  // count after it was set: most statements change neither.
  int csrlin_row_ = 0;
  std::uint32_t csrlin_version_ = 0;
  std::string csrlin_text_;
};

}  // namespace vx
