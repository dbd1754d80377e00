// The meaning of the statements, written once: the interpreter feeds the
// engine statement texts from script lines, the runtime module the operands
// of the code records it finds in its own file. Where the two read a
// statement differently, a field of `Dialect` (language/operand_layout.h)
// says so.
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
#include "core/variable_table.h"
#include "language/operand_layout.h"
#include "language/statement_table.h"

namespace vx {

enum class Outcome {
  kNext,       // go on with the next statement
  kJump,       // GOTO: label() names the label line sought
  kEnd,        // the program ends
  kGuarded,    // a true IF: the guarded statement starts at guarded_start()
  kMalformed,  // a scan failed (limited scans only)
};

/// One operand of a decoded statement. Its text lies in the statement's
/// text, which it names by place. Of the size of a statement: the two share
/// one array (DecodedProgram), half a cache line each.
struct alignas(32) DecodedOperand {
  enum class Form : std::uint8_t {
    kVariable,   // a name, looked up when the statement runs
    kLiteral,    // a text (and its number, for the statements that count)
    kDot,        // ECHO. and ECHOLN.
    kNothing,    // LET with nothing behind the separator
    kFirstName,  // a compiled IF's second operand that is not read: the
                 // first name's text is compared
  };
  Form form = Form::kLiteral;
  char mark = 0;  // CALCVAR: the operator in front of the operand
  /// IF: the literal is number_text(number) of a whole number of a
  /// magnitude below 10000000.
  bool whole = false;
  float number = 0;  // to_number(text), for literals of counting statements and IF
  /// A counter's step (DecodedStatement::Shape::kCounter): the number, negated
  /// behind "-".
  float signed_number = 0;
  /// A name's slot (kNotFound: not declared), as found when the statement
  /// was last checked against the declarations (DecodedStatement::resolved).
  std::int16_t slot = VariableTable::kNotFound;
  std::uint32_t offset = 0, length = 0;  // the literal, or the name, in the statement's text
};

/// One statement as the engine runs it, followed in its program by its
/// operands. Its texts are views into the program's text, which must
/// outlive it. Kept small: a loop's statements are read again and again.
struct alignas(32) DecodedStatement {
  static constexpr std::int32_t kNoTarget = -1;
  /// A form the engine runs on a shorter path, which gives way to the
  /// statement's general one where a value does not fit. Found with the
  /// operands' slots (StatementEngine::resolve).
  enum class Shape : std::uint8_t {
    kGeneral,
    /// CALCVAR [v]=[w]+'n' or [w]-'n', n a whole number of a magnitude
    /// below 10000000, [v] and [w] declared.
    kCounter,
    /// IF [v]=literal (or IF NOT), [v] declared, the literal the text of a
    /// whole number of a magnitude below 10000000 (DecodedOperand::whole).
    kCompareWhole,
    /// LET [v] [w], [v] and [w] declared.
    kLetVariable,
  };

  /// The text the statement was decoded from (vxi's unmatched-line report
  /// shows it).
  std::string_view text() const { return {text_data, text_size}; }
  std::string_view text_of(const DecodedOperand& operand) const {
    return {text_data + operand.offset, operand.length};
  }

  /// The text behind `start`: IF (unless it fails) its guarded statement,
  /// GOTO its label (the "%" of the label line not included).
  std::string_view rest() const { return text().substr(start); }

  const char* text_data = nullptr;
  std::uint32_t text_size = 0;
  std::uint32_t operand_count = 0;
  std::uint32_t start = 0;  // see rest()
  /// GOTO: where the caller found the label, kept by the caller while the
  /// program's text stays as it is.
  std::int32_t target = kNoTarget;
  /// The variable table's names_written() when the operands' slots were
  /// found: while it is the same, every slot found then is the one a lookup
  /// would find now.
  std::uint32_t resolved = ~0u;
  Statement kind = Statement::kRemark;
  /// Not 0 when a scan behind the decoded operands finds no delimiter (the
  /// one that does not come): the statement does what stands in front of
  /// it, then fails (Failure in the interpreter's dialect, kMalformed in the
  /// compiled one).
  char fails = 0;
  Shape shape = Shape::kGeneral;
  /// False for a line no keyword matches (vxi reports it): not to be run.
  bool matched : 1 = true;
  bool negated : 1 = false;  // IF NOT
  /// The kind's may_change_files (language/statement_table.h), kept here
  /// beside the statement.
  bool may_change_files : 1 = false;
};
static_assert(sizeof(DecodedStatement) == 32);

/// Statements decoded once, each followed by its operands in one array, so
/// that what a statement reads lies together. A statement is named by its
/// index; a true IF is followed by its guarded statement (next()).
class DecodedProgram {
 public:
  /// The index the next statement added gets.
  std::size_t size() const { return units_.size(); }
  void clear() { units_.clear(); }
  /// Room for `units` statements and operands in all.
  void reserve(std::size_t units) { units_.reserve(units); }

  DecodedStatement& statement(std::size_t index) { return units_[index].statement; }
  const DecodedStatement& statement(std::size_t index) const { return units_[index].statement; }
  DecodedOperand* operands(std::size_t index) { return &units_.data()[index + 1].operand; }
  const DecodedOperand* operands(std::size_t index) const { return &units_.data()[index + 1].operand; }
  /// The statement behind the one at `index`, its operands passed over.
  std::size_t next(std::size_t index) const { return index + 1 + units_[index].statement.operand_count; }
  /// GOTO: the label it jumps to, the "%" of the label line not included.
  std::string_view label(std::size_t index) const { return statement(index).rest(); }
  /// IF (unless it fails): the text of its guarded statement.
  std::string_view guarded(std::size_t index) const { return statement(index).rest(); }

  /// Appends a statement without operands; returns its index.
  std::size_t add_statement(Statement kind, std::string_view text) {
    Unit& unit = units_.emplace_back();
    unit.statement.kind = kind;
    unit.statement.text_data = text.data();
    unit.statement.text_size = static_cast<std::uint32_t>(text.size());
    return units_.size() - 1;
  }
  /// Appends an operand to the statement at `index`, the last one added.
  DecodedOperand& add_operand(std::size_t index) {
    Unit& unit = units_.emplace_back();
    unit.operand = DecodedOperand{};
    ++units_[index].statement.operand_count;
    return units_.back().operand;
  }

 private:
  union Unit {
    DecodedStatement statement;
    DecodedOperand operand;
    Unit() : statement() {}
  };
  // An operand array is a run of units.
  static_assert(sizeof(DecodedOperand) == sizeof(Unit) && sizeof(DecodedStatement) == sizeof(Unit));
  std::vector<Unit> units_;
};

class StatementEngine {
 public:
  using CommandRunner = std::function<void(const std::string&)>;

  /// `run_command` runs a SHELL line; by default through the command
  /// interpreter, with the console's input given back before and the
  /// console told after.
  StatementEngine(Console& console, VariableTable& variables, Dialect dialect,
                  CommandRunner run_command = {});
  StatementEngine(const StatementEngine&) = delete;
  StatementEngine& operator=(const StatementEngine&) = delete;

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
  /// the one at program.next(index). Platform failures (colours, cursor,
  /// commands) and the interpreter's failed scans throw Failure.
  Outcome run(DecodedProgram& program, std::size_t index) {
    DecodedStatement& s = program.statement(index);
    DecodedOperand* operands = program.operands(index);
    if (s.resolved != variables_.names_written()) [[unlikely]] resolve(s, operands);
    // The short paths first: the statements of counting loops.
    if (s.shape == DecodedStatement::Shape::kCounter) return count(s, operands);
    if (s.shape == DecodedStatement::Shape::kCompareWhole) return compare_whole(s, operands);
    if (s.shape == DecodedStatement::Shape::kLetVariable) return let_variable(operands);
    return run_general(s, operands);
  }
  /// Carries out the statement at `index` and, behind each true IF, its
  /// guarded statement: never kGuarded; `index` is left at the statement
  /// whose outcome it is (the GOTO, after kJump).
  Outcome run_chain(DecodedProgram& program, std::size_t& index) {
    for (;;) {
      const Outcome outcome = run(program, index);
      if (outcome != Outcome::kGuarded) return outcome;
      index = program.next(index);
      // A GOTO does nothing but jump.
      if (program.statement(index).kind == Statement::kGoto) return Outcome::kJump;
    }
  }
  /// Carries out a record decoded by decode_record with its chain (as
  /// run_chain does): csrlin is refreshed before each record (once
  /// cursor_row_read()).
  Outcome run_record(DecodedProgram& program, std::size_t& index) {
    if (!cursor_row_read_) [[likely]] return run_chain(program, index);
    for (;; index = program.next(index)) {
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

  /// True once a statement that names csrlin (other than to declare it) was
  /// decoded. Until then no statement can read or write slot 3, and
  /// refreshing it changes nothing a program shows: the programs skip it.
  bool cursor_row_read() const { return cursor_row_read_; }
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
  void set_label(std::string_view label);
  /// A statement whose scan found no delimiter: Failure in the
  /// interpreter's dialect, kMalformed in the compiled one.
  Outcome fail(const DecodedStatement& statement);

  // The operand's slot: found anew for all operands of a statement (in
  // run) once a declaration may have changed what a name finds.
  static int slot_of(const DecodedStatement&, const DecodedOperand& operand) { return operand.slot; }
  // Out of line, so that the loops' code stays small.
  [[gnu::noinline]] void resolve(DecodedStatement& s, DecodedOperand* operands) const;
  static DecodedStatement::Shape shape_of(const DecodedStatement& s, DecodedOperand* operands);
  Outcome count(DecodedStatement& s, DecodedOperand* operands);
  Outcome compare_whole(DecodedStatement& s, DecodedOperand* operands);
  // LET [v] [w] of two declared names: what let does for them (out of
  // line, so that the loops' code stays small).
  [[gnu::noinline]] Outcome let_variable(DecodedOperand* operands);
  // Every statement's handler (out of line, so that the loops stay small).
  [[gnu::noinline]] Outcome run_general(DecodedStatement& s, DecodedOperand* operands);
  Outcome print(DecodedStatement& s, DecodedOperand* operands, bool line);
  bool number(const DecodedStatement& s, DecodedOperand& operand, float& x);
  Outcome declare(DecodedStatement& s, DecodedOperand* operands);
  Outcome input(DecodedStatement& s, DecodedOperand* operands);
  Outcome pause(DecodedStatement& s, DecodedOperand* operands);
  Outcome shell(DecodedStatement& s, DecodedOperand* operands);
  Outcome clear(DecodedStatement& s, DecodedOperand* operands);
  Outcome screen_setting(DecodedStatement& s, DecodedOperand* operands);
  Outcome beep(DecodedStatement& s);
  Outcome let(DecodedStatement& s, DecodedOperand* operands);
  [[gnu::noinline]] Outcome calculate(DecodedStatement& s, DecodedOperand* operands);
  Outcome link(DecodedStatement& s, DecodedOperand* operands);
  Outcome condition(DecodedStatement& s, DecodedOperand* operands);
  bool equals_comparison_number(const DecodedStatement& s, DecodedOperand& second);
  const std::string& comparison_text();
  [[gnu::noinline]] void take_comparison_text(int slot);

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
  // The slot whose value the buffer last took, and its rewrite count then
  // (kNotFound: none): appended to since, only its new end is copied.
  int comparison_slot_ = VariableTable::kNotFound;
  std::uint32_t comparison_rewrites_ = 0;
  SharedText let_value_;           // LET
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
  bool cursor_row_read_ = false;
};

// CALCVAR (see calculate) of a counter whose value is a whole number of a
// magnitude below 10000000: the single-precision sum rounds the exact sum
// as the steps do (in double, exact for these, then rounded once).
inline Outcome StatementEngine::count(DecodedStatement& s, DecodedOperand* operands) {
  const DecodedOperand& step = operands[2];
  float x;
  if (variables_.whole_number(operands[1].slot, x)) [[likely]] {
    operand_value_ = step.number;
    accumulator_ = x + step.signed_number;  // x - n is x + -n, rounded alike
    variables_.set_whole_number(operands[0].slot, accumulator_);  // a sum of two whole numbers is one
    return Outcome::kNext;
  }
  return calculate(s, operands);
}

// IF [v]=literal where [v] holds a whole number (see condition), the
// literal the text of one.
inline Outcome StatementEngine::compare_whole(DecodedStatement& s, DecodedOperand* operands) {
  float x;
  if (variables_.whole_number(operands[0].slot, x)) [[likely]] {
    comparison_is_number_ = true;
    comparison_number_ = x;
    const bool equal = operands[1].number == x;
    if (s.negated) return equal ? Outcome::kNext : Outcome::kGuarded;
    return equal ? Outcome::kGuarded : Outcome::kNext;
  }
  return condition(s, operands);
}

}  // namespace vx
