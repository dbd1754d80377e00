// The statements of the script language and what they do.
//
// Operands are taken apart by fixed positions: position 1 is the operand
// column of the statement (see language/statement_table.h), so ECHOLN reads
// "[" at 2 and its name from 3, TEXT its "[" at 1 and its name from 2.
#include "language/statement_engine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/failure.h"
#include "common/field_scanner.h"
#include "common/number_text.h"
#include "common/shell_files.h"

namespace vx {

namespace {

// Thrown by a limited scan that gave up: the statement stops at once.
struct MalformedOperand {};

constexpr int kNone = -1;  // "no character at that position"

// Keeps a result within the single-precision range: beyond it the largest
// magnitude stands in, so that every stored number reads back as a number.
float to_single(double x) {
  if (std::isnan(x)) return 0.0f;
  if (x > FLT_MAX) return FLT_MAX;
  if (x < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(x);
}

}  // namespace

// One statement's operand: text[base + p - 1] is position p.
struct StatementEngine::Operand {
  std::string_view text;
  int base;

  int at(int p) const {
    long i = static_cast<long>(base) + p - 1;
    if (i < 0 || i >= static_cast<long>(text.size())) return kNone;
    return static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
  }
  // The operand from position p to its end ("" when p lies behind it).
  std::string_view from(int p) const {
    long i = static_cast<long>(base) + p - 1;
    if (i < 0) i = 0;
    if (i >= static_cast<long>(text.size())) return {};
    return text.substr(static_cast<std::size_t>(i));
  }
  int length() const { return static_cast<int>(text.size()) - base; }
};

StatementEngine::StatementEngine(Console& console, VariableTable& variables, Dialect dialect,
                                 CommandRunner run_command)
    : console_(console), variables_(variables), dialect_(dialect),
      run_command_(std::move(run_command)) {
  if (!run_command_) {
    run_command_ = [this](const std::string& line) {
      console_.flush();
      shell_run(line);
      console_.after_shell();
    };
  }
}

std::string_view StatementEngine::scan(const Operand& op, int& position, char delimiter) {
  int text_position = op.base + position;
  if (dialect_.limited_scan) {
    bool failed = false;
    token_ = scan_field_limited_view(op.text, text_position, delimiter, failed);
    if (failed) throw MalformedOperand{};
  } else {
    token_ = scan_field_view(op.text, text_position, delimiter);
  }
  position = text_position - op.base;
  return token_;
}

Outcome StatementEngine::execute(Statement kind, std::string_view text, int base) {
  const Operand op{text, base};
  token_ = {};
  try {
    switch (kind) {
      case Statement::kEchoLine: print_operand(op, true); break;
      case Statement::kEcho: print_operand(op, false); break;
      case Statement::kInput: input(op); break;
      case Statement::kDeclare: declare(op); break;
      case Statement::kPause: pause(op); break;
      case Statement::kShell: shell(op); break;
      case Statement::kClear: clear(op); break;
      case Statement::kText:
      case Statement::kBack:
      case Statement::kColumn:
      case Statement::kRow: screen_setting(kind, op); break;
      case Statement::kIf: return condition(op);
      case Statement::kLet: let(op); break;
      case Statement::kCalc: calculate(op); break;
      case Statement::kLink: link(op); break;
      case Statement::kGoto:
        set_label(op.from(1));
        return Outcome::kJump;
      case Statement::kBeep: console_.play_tone(400, 3); break;
      case Statement::kHalt:
      case Statement::kStop:
      case Statement::kEnd: return Outcome::kEnd;
      case Statement::kLabel:
      case Statement::kRemark: break;
    }
  } catch (const MalformedOperand&) {
    return Outcome::kMalformed;
  }
  return Outcome::kNext;
}

Outcome StatementEngine::execute_record(std::string_view record) {
  for (;;) {
    refresh_cursor_row();
    const StatementInfo* info =
        record.empty() ? nullptr : statement_for_opcode(static_cast<unsigned char>(record[0]));
    if (!info) return Outcome::kNext;  // unknown opcodes and empty records are passed over
    const std::string_view operand = record.substr(1);
    const Outcome outcome = execute(info->kind, operand, 0);
    if (outcome != Outcome::kGuarded) return outcome;
    record = operand.substr(guarded_start_);
  }
}

void StatementEngine::refresh_cursor_row() {
  const int row = console_.cursor_row();
  if (row != csrlin_row_) {
    csrlin_row_ = row;
    csrlin_text_ = number_text(static_cast<float>(row));
  }
  std::string& csrlin = variables_.value(VariableTable::kCursorRow);
  if (csrlin != csrlin_text_) csrlin = csrlin_text_;  // a LET may have changed it
}

void StatementEngine::set_label(std::string_view operand) {
  label_.resize(operand.size() + 1);
  label_[0] = '%';
  operand.copy(label_.data() + 1, operand.size());
}

// ECHOLN / ECHO: "[" at 2: a variable's value (nothing at all when it is not
// declared); "." at 1: an empty line, or one blank; else the text from 2.
void StatementEngine::print_operand(const Operand& op, bool line) {
  if (op.at(2) == '[') {
    int position = 3;
    int slot = variables_.find_variable(scan(op, position, ']'));
    if (slot == VariableTable::kNotFound) return;
    if (line) console_.print_line(variables_.value(slot));
    else console_.print_text(variables_.value(slot));
  } else if (op.at(1) == '.') {
    if (line) console_.print_line("");
    else console_.print_text(" ");
  } else {
    if (line) console_.print_line(op.from(2));
    else console_.print_text(op.from(2));
  }
}

// The number of PAUSE-like statements: "[" at 1 names a variable (false when
// it is not declared), else the text from `literal_from`.
bool StatementEngine::number_operand(const Operand& op, int literal_from, float& x) {
  if (op.at(1) == '[') {
    int position = 2;
    int slot = variables_.find_variable(scan(op, position, ']'));
    if (slot == VariableTable::kNotFound) return false;
    x = to_number(variables_.value(slot));
  } else {
    x = to_number(op.from(literal_from));
  }
  return true;
}

// TEXT, BACK, XCUR, YCUR: the number rounded, halves to even. A colour at
// -1 or below, a column or row at 0 or below, changes nothing.
void StatementEngine::screen_setting(Statement kind, const Operand& op) {
  float x;
  if (!number_operand(op, dialect_.number_from_separator ? 0 : 1, x)) return;
  const bool colour = kind == Statement::kText || kind == Statement::kBack;
  if (!(x > (colour ? -1.0f : 0.0f))) return;
  const int n = static_cast<int>(round_half_even(x));
  switch (kind) {
    case Statement::kText: console_.set_color(n); break;
    case Statement::kBack: console_.set_background(n); break;
    case Statement::kColumn: console_.locate_column(n); break;
    default: console_.locate(n); break;
  }
}

// DEC [a],[b],...: each name starts two characters behind the comma.
void StatementEngine::declare(const Operand& op) {
  int position = 2;
  do {
    variables_.declare_variable(scan(op, position, ']'));
    position += 2;
  } while (op.at(position - 2) == ',');
}

// INPUT [name]: the name from 2, whatever stands at 1.
void StatementEngine::input(const Operand& op) {
  int position = 2;
  int slot = variables_.find_variable(scan(op, position, ']'));
  if (slot == VariableTable::kNotFound) return;
  variables_.value(slot) = console_.read_line("", false);
}

// PAUSE n waits n seconds (a key ends it early); PAUSE 0 or no number waits
// for a key; PAUSE [v] with v at 0 or below does not wait.
void StatementEngine::pause(const Operand& op) {
  if (op.at(1) == '[') {
    float x;
    if (number_operand(op, 1, x) && x > 0) console_.sleep_seconds(round_half_even(x));
    return;
  }
  float x = to_number(op.from(1));
  if (x > 0) console_.sleep_seconds(round_half_even(x));
  else console_.wait_key();
}

void StatementEngine::shell(const Operand& op) {
  if (op.at(1) == '[') {
    int position = 2;
    int slot = variables_.find_variable(scan(op, position, ']'));
    if (slot != VariableTable::kNotFound) run_command_(variables_.value(slot));
    return;
  }
  run_command_(std::string(op.from(1)));
}

// CLS n: n > 0 becomes the background first; CLS [v] with v undeclared does
// not clear at all.
void StatementEngine::clear(const Operand& op) {
  float x;
  if (!number_operand(op, 1, x)) return;
  if (x > 0) console_.set_background(static_cast<int>(round_half_even(x)));
  console_.clear_screen();
}

// LET [target] [source] | LET [target] text
void StatementEngine::let(const Operand& op) {
  int position = 2;
  const std::string_view target = scan(op, position, ']');
  position += 2;
  const int first = op.at(position - 1);
  if (first == '[') {
    int slot = variables_.find_variable(scan(op, position, ']'));
    if (slot != VariableTable::kNotFound) value_buffer_ = variables_.value(slot);
    int target_slot = variables_.find_variable(target);
    if (target_slot != VariableTable::kNotFound) variables_.value(target_slot) = value_buffer_;
  } else if (first == kNone) {
    if (dialect_.let_needs_value) throw MalformedOperand{};
  } else {
    int target_slot = variables_.find_variable(target);
    if (target_slot != VariableTable::kNotFound) variables_.value(target_slot) = op.from(position - 1);
  }
}

// The operand of CALCVAR and LINKVAR at `position` (its first character
// behind the opening mark): a quoted text up to "'", else a variable's name
// up to "]". False for an undeclared variable: nothing is read.
bool StatementEngine::operand_value(const Operand& op, int& position, bool quoted,
                                    std::string_view& value) {
  if (quoted) {
    value = scan(op, position, '\'');
    return true;
  }
  const int slot = variables_.find_variable(scan(op, position, ']'));
  if (slot == VariableTable::kNotFound) return false;
  value = variables_.value(slot);
  return true;
}

// CALCVAR [target] operand op operand ...: strictly left to right, every
// step rounded to single precision; "/" by 0 and unknown operators change
// nothing. The first operand is quoted when it opens with "'", a later one
// when it does not open with "[".
void StatementEngine::calculate(const Operand& op) {
  int position = 2;
  const int target = variables_.find_variable(scan(op, position, ']'));
  position += 2;
  std::string_view value;
  if (operand_value(op, position, op.at(position - 1) == '\'', value)) accumulator_ = to_number(value);
  do {
    position += 2;
    const int operation = op.at(position - 2);
    if (operand_value(op, position, op.at(position - 1) != '[', value)) operand_value_ = to_number(value);
    const double a = accumulator_, b = operand_value_;
    switch (operation) {
      case '+': accumulator_ = to_single(a + b); break;
      case '-': accumulator_ = to_single(a - b); break;
      case '*': accumulator_ = to_single(a * b); break;
      case '/':
        if (operand_value_ != 0) accumulator_ = to_single(a / b);
        break;
      default: break;
    }
  } while (position < op.length());
  if (target != VariableTable::kNotFound) number_text(accumulator_, variables_.value(target));
}

// LINKVAR [target] operand operand ...: the character between two operands
// is not looked at.
void StatementEngine::link(const Operand& op) {
  int position = 2;
  const int target = variables_.find_variable(scan(op, position, ']'));
  position += 2;
  std::string_view value;
  if (operand_value(op, position, op.at(position - 1) == '\'', value)) text_accumulator_ = value;
  do {
    position += 2;
    if (operand_value(op, position, op.at(position - 1) != '[', value)) text_accumulator_ += value;
  } while (position < op.length());
  if (target != VariableTable::kNotFound) variables_.value(target) = text_accumulator_;
}

// IF [name] 'text' ... | IF [name] [other] ... | IF NOT ...
Outcome StatementEngine::condition(const Operand& op) {
  bool negated = false;
  int position = 2;
  if (begins_with_keyword(op.from(1), "NOT")) {
    negated = true;
    position = 6;
  }
  int slot = variables_.find_variable(scan(op, position, ']'));
  if (slot != VariableTable::kNotFound) comparison_buffer_ = variables_.value(slot);
  position += 2;
  const int opening = op.at(position - 1);
  if (opening == '\'') {
    scan(op, position, '\'');
  } else if (opening == '[' || dialect_.if_reads_any_second_name) {
    int other = variables_.find_variable(scan(op, position, ']'));
    if (other != VariableTable::kNotFound) token_ = variables_.value(other);
  }
  const bool holds = (comparison_buffer_ == token_) != negated;
  if (!holds) return Outcome::kNext;
  if (dialect_.if_skips_separator) ++position;
  long start = static_cast<long>(op.base) + position - 1;
  guarded_start_ = static_cast<std::size_t>(std::clamp<long>(start, 0, static_cast<long>(op.text.size())));
  return Outcome::kGuarded;
}

}  // namespace vx
