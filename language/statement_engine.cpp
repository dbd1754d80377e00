// The statements of the script language and what they do.
//
// Operands are taken apart by fixed positions: position 1 is the operand
// column of the statement (see language/statement_table.h), so ECHOLN reads
// "[" at 2 and its name from 3, TEXT its "[" at 1 and its name from 2.
// Decoding does every scan of a statement once; where each operand stands
// depends on the text alone, never on the variables, so running the decoded
// statement does what scanning it anew each time would do.
#include "language/statement_engine.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/processes.h"
#include "core/failure.h"
#include "core/field_scanner.h"
#include "core/number_text.h"

namespace vx {

namespace {

// Thrown while decoding: a scan found no delimiter.
struct MissingDelimiter {
  char delimiter;
};

constexpr int kNone = -1;  // "no character at that position"

using Form = DecodedOperand::Form;

// Keeps a result within the single-precision range: beyond it the largest
// magnitude stands in, so that every stored number reads back as a number.
float to_single(double x) {
  const float single = static_cast<float>(x);
  if (std::isfinite(single)) [[likely]] return single;
  if (std::isnan(x)) return 0.0f;
  return x > 0 ? FLT_MAX : -FLT_MAX;
}

}  // namespace

// Takes one statement's operand apart: text[base + p - 1] is position p.
// Every operand found is appended to the program; a scan that finds no
// delimiter throws MissingDelimiter.
class StatementEngine::Decoder {
 public:
  Decoder(const Dialect& dialect, std::string_view text, int base, DecodedProgram& program,
          std::size_t statement)
      : dialect_(dialect), text_(text), base_(base), program_(program), statement_(statement) {}

  int at(int p) const {
    long i = static_cast<long>(base_) + p - 1;
    if (i < 0 || i >= static_cast<long>(text_.size())) return kNone;
    return static_cast<unsigned char>(text_[static_cast<std::size_t>(i)]);
  }
  // The operand from position p to its end ("" when p lies behind it).
  std::string_view from(int p) const {
    long i = static_cast<long>(base_) + p - 1;
    if (i < 0) i = 0;
    if (i >= static_cast<long>(text_.size())) return {};
    return text_.substr(static_cast<std::size_t>(i));
  }
  int length() const { return static_cast<int>(text_.size()) - base_; }
  // Where position p stands in the text, kept within it.
  std::size_t index_of(int p) const {
    const long i = static_cast<long>(base_) + p - 1;
    return static_cast<std::size_t>(std::clamp<long>(i, 0, static_cast<long>(text_.size())));
  }

  // The field from `position` up to `delimiter`; the position moves behind it.
  std::string_view scan(int& position, char delimiter) {
    int text_position = base_ + position;
    std::string_view field;
    if (dialect_.limited_scan) {
      bool failed = false;
      field = scan_field_limited_view(text_, text_position, delimiter, failed);
      if (failed) throw MissingDelimiter{delimiter};
    } else {
      // The open-ended form (scan_field_view), its failure caught here.
      const std::size_t start = text_position < 1 ? 0 : static_cast<std::size_t>(text_position - 1);
      const std::size_t found = start < text_.size() ? text_.find(delimiter, start) : std::string_view::npos;
      if (found == std::string_view::npos) throw MissingDelimiter{delimiter};
      field = text_.substr(start, found - start);
      text_position = static_cast<int>(found) + 2;
    }
    position = text_position - base_;
    return field;
  }

  // `text` lies in the statement's text, or has no place (a default view).
  DecodedOperand& add(Form form, std::string_view text = {}) {
    DecodedOperand& operand = program_.add_operand(statement_);
    operand.form = form;
    if (text.data() != nullptr) {
      operand.offset = static_cast<std::uint32_t>(text.data() - text_.data());
      operand.length = static_cast<std::uint32_t>(text.size());
    }
    return operand;
  }
  void variable(int& position) { add(Form::kVariable, scan(position, ']')); }
  // A literal that the statement takes as a number.
  void number_literal(std::string_view text) { add(Form::kLiteral, text).number = to_number(text); }
  // "[" at 1 names a variable, else the number text from `literal_from`.
  void number_operand(int literal_from) {
    if (at(1) == '[') {
      int position = 2;
      variable(position);
    } else {
      number_literal(from(literal_from));
    }
  }
  // An operand of CALCVAR or LINKVAR at `position` (its first character
  // behind the opening mark): a quoted text up to "'", else a name up to "]".
  void calculation_operand(int& position, bool quoted, bool counting, char mark) {
    if (quoted) {
      const std::string_view literal = scan(position, '\'');
      DecodedOperand& operand = add(Form::kLiteral, literal);
      if (counting) operand.number = to_number(literal);
      operand.mark = mark;
    } else {
      add(Form::kVariable, scan(position, ']')).mark = mark;
    }
  }

  void decode(Statement kind);

 private:
  const Dialect& dialect_;
  std::string_view text_;
  int base_;
  DecodedProgram& program_;
  std::size_t statement_;  // the index of the statement being decoded
};

void StatementEngine::Decoder::decode(Statement kind) {
  switch (kind) {
    // ECHOLN / ECHO: "[" at 2: a variable; "." at 1: the dot form; else the
    // text from 2.
    case Statement::kEchoLine:
    case Statement::kEcho:
      if (at(2) == '[') {
        int position = 3;
        variable(position);
      } else if (at(1) == '.') {
        add(Form::kDot);
      } else {
        add(Form::kLiteral, from(2));
      }
      break;
    // INPUT [name]: the name from 2, whatever stands at 1.
    case Statement::kInput: {
      int position = 2;
      variable(position);
      break;
    }
    // DEC [a],[b],...: each name starts two characters behind the comma.
    case Statement::kDeclare: {
      int position = 2;
      do {
        variable(position);
        position += 2;
      } while (at(position - 2) == ',');
      break;
    }
    case Statement::kPause:
    case Statement::kClear: number_operand(1); break;
    case Statement::kShell:
      if (at(1) == '[') {
        int position = 2;
        variable(position);
      } else {
        add(Form::kLiteral, from(1));
      }
      break;
    case Statement::kText:
    case Statement::kBack:
    case Statement::kColumn:
    case Statement::kRow: number_operand(dialect_.number_from_separator ? 0 : 1); break;
    // IF [name] 'text' ... | IF [name] [other] ... | IF NOT ...
    case Statement::kIf: {
      int position = 2;
      if (begins_with_keyword(from(1), "NOT")) {
        program_.statement(statement_).negated = true;
        position = 6;
      }
      const std::string_view first = scan(position, ']');
      add(Form::kVariable, first);
      position += 2;
      const int opening = at(position - 1);
      if (opening == '\'') {
        const std::string_view text = scan(position, '\'');
        DecodedOperand& literal = add(Form::kLiteral, text);
        literal.number = to_number(text);
        literal.whole = is_whole_number_text(text);
      } else if (opening == '[' || dialect_.if_reads_any_second_name) {
        variable(position);
      } else {
        add(Form::kFirstName, first);
      }
      if (dialect_.if_skips_separator) ++position;
      program_.statement(statement_).start = static_cast<std::uint32_t>(index_of(position));
      break;
    }
    // LET [target] [source] | LET [target] text
    case Statement::kLet: {
      int position = 2;
      variable(position);
      position += 2;
      const int first = at(position - 1);
      if (first == '[') {
        variable(position);
      } else if (first == kNone) {
        if (dialect_.let_needs_value) throw MissingDelimiter{'\x01'};  // no delimiter missing, but malformed
        add(Form::kNothing);
      } else {
        add(Form::kLiteral, from(position - 1));
      }
      break;
    }
    // CALCVAR and LINKVAR [target] operand mark operand ...: the first
    // operand is quoted when it opens with "'", a later one when it does not
    // open with "["; the loop ends when the position reaches the length.
    case Statement::kCalc:
    case Statement::kLink: {
      const bool counting = kind == Statement::kCalc;
      int position = 2;
      variable(position);
      position += 2;
      calculation_operand(position, at(position - 1) == '\'', counting, 0);
      do {
        position += 2;
        const char mark = static_cast<char>(at(position - 2));
        calculation_operand(position, at(position - 1) != '[', counting, mark);
      } while (position < length());
      break;
    }
    case Statement::kGoto:  // the label: the operand from 1
      program_.statement(statement_).start = static_cast<std::uint32_t>(index_of(1));
      break;
    case Statement::kBeep:
    case Statement::kHalt:
    case Statement::kStop:
    case Statement::kEnd:
    case Statement::kLabel:
    case Statement::kRemark: break;
  }
}

StatementEngine::StatementEngine(Console& console, VariableTable& variables, Dialect dialect,
                                 CommandRunner run_command)
    : console_(console), variables_(variables), dialect_(dialect),
      run_command_(std::move(run_command)) {
  if (!run_command_) {
    run_command_ = [this](const std::string& line) {
      console_.before_command();
      shell_run(line);
      console_.after_shell();
    };
  }
}

std::size_t StatementEngine::decode(Statement kind, std::string_view text, int base,
                                    DecodedProgram& program) {
  const std::size_t index = program.add_statement(kind, text);
  Decoder decoder(dialect_, text, base, program, index);
  try {
    decoder.decode(kind);
  } catch (const MissingDelimiter& missing) {
    program.statement(index).fails = missing.delimiter;
  }
  // Slot 3 is found by its name only (no statement renames a slot).
  if (kind != Statement::kDeclare && !cursor_row_read_) {
    const DecodedStatement& s = program.statement(index);
    const DecodedOperand* operands = program.operands(index);
    for (std::uint32_t i = 0; i < s.operand_count; ++i)
      if (operands[i].form == Form::kVariable && s.text_of(operands[i]) == "csrlin") cursor_row_read_ = true;
  }
  return index;
}

std::size_t StatementEngine::decode_record(std::string_view record, DecodedProgram& program) {
  const std::size_t first = program.size();
  for (;;) {
    const StatementInfo* info =
        record.empty() ? nullptr : statement_for_opcode(static_cast<unsigned char>(record[0]));
    if (!info) {  // unknown opcodes and empty records are passed over
      program.add_statement(Statement::kRemark, record);
      break;
    }
    const std::size_t index = decode(info->kind, record.substr(1), 0, program);
    const DecodedStatement& s = program.statement(index);
    if (s.kind != Statement::kIf || s.fails) break;
    record = program.guarded(index);
  }
  return first;
}

Outcome StatementEngine::execute(Statement kind, std::string_view text, int base) {
  scratch_.clear();
  const std::size_t index = decode(kind, text, base, scratch_);
  const Outcome outcome = run(scratch_, index);
  if (outcome == Outcome::kJump) set_label(scratch_.label(index));
  if (outcome == Outcome::kGuarded)
    guarded_start_ = static_cast<std::size_t>(scratch_.guarded(index).data() - text.data());
  return outcome;
}

Outcome StatementEngine::execute_record(std::string_view record) {
  scratch_.clear();
  for (std::size_t index = decode_record(record, scratch_);; index = scratch_.next(index)) {
    refresh_cursor_row();  // here always, as the rules say
    const Outcome outcome = run(scratch_, index);
    if (outcome == Outcome::kGuarded) continue;
    if (outcome == Outcome::kJump) set_label(scratch_.label(index));
    return outcome;
  }
}

void StatementEngine::set_label(std::string_view label) {
  label_.assign(1, '%');
  label_.append(label);
}

void StatementEngine::set_cursor_row(int row) {
  if (row != csrlin_row_) {
    csrlin_row_ = row;
    number_text(static_cast<float>(row), csrlin_text_);
  }
  variables_.reset_value(VariableTable::kCursorRow, csrlin_text_);  // a LET may have changed it
  csrlin_version_ = variables_.version(VariableTable::kCursorRow);
}

Outcome StatementEngine::fail(const DecodedStatement& statement) {
  if (!dialect_.limited_scan) field_scanner_detail::missing_delimiter(statement.fails);
  return Outcome::kMalformed;
}

// Each statement's handler returns the statement's outcome; the common ones
// are reached from here without a frame of their own.
Outcome StatementEngine::run(DecodedProgram& program, std::size_t index) {
  DecodedStatement& s = program.statement(index);
  DecodedOperand* operands = program.operands(index);
  switch (s.kind) {
    case Statement::kEchoLine: return print(s, operands, true);
    case Statement::kEcho: return print(s, operands, false);
    case Statement::kIf: return condition(s, operands);
    case Statement::kLet: return let(s, operands);
    case Statement::kCalc: return calculate(s, operands);
    case Statement::kLink: return link(s, operands);
    case Statement::kGoto: return Outcome::kJump;
    case Statement::kHalt:
    case Statement::kStop:
    case Statement::kEnd: return Outcome::kEnd;
    case Statement::kLabel:
    case Statement::kRemark: return Outcome::kNext;
    default: return run_other(s, operands);
  }
}

// The statements that wait, read, clear or run commands, whose own time
// dwarfs their dispatch.
Outcome StatementEngine::run_other(DecodedStatement& s, DecodedOperand* operands) {
  if (s.kind == Statement::kDeclare) {  // the names in front of a failed scan are declared
    for (std::uint32_t i = 0; i < s.operand_count; ++i) variables_.declare_variable(s.text_of(operands[i]));
    return s.fails ? fail(s) : Outcome::kNext;
  }
  if (s.fails) return fail(s);
  switch (s.kind) {
    case Statement::kInput:
      if (const int slot = slot_of(s, operands[0]); slot != VariableTable::kNotFound)
        variables_.set_value(slot, console_.read_line("", false));
      break;
    case Statement::kPause: pause(s, operands[0]); break;
    case Statement::kShell: {
      DecodedOperand& operand = operands[0];
      if (operand.form != Form::kVariable) {
        run_command_(std::string(s.text_of(operand)));
      } else if (const int slot = slot_of(s, operand); slot != VariableTable::kNotFound) {
        run_command_(variables_.value(slot));
      }
      break;
    }
    // CLS n: n > 0 becomes the background first; CLS [v] with v
    // undeclared does not clear at all.
    case Statement::kClear: {
      float x;
      if (!number(s, operands[0], x)) break;
      if (x > 0) console_.set_background(static_cast<int>(round_half_even(x)));
      console_.clear_screen();
      break;
    }
    case Statement::kText:
    case Statement::kBack:
    case Statement::kColumn:
    case Statement::kRow: screen_setting(s, operands[0]); break;
    case Statement::kBeep: console_.play_tone(400, 3); break;
    default: break;
  }
  return Outcome::kNext;
}

// ECHOLN / ECHO: a variable's value (nothing at all when it is not
// declared); the dot form an empty line, or one blank; else the text.
Outcome StatementEngine::print(DecodedStatement& s, DecodedOperand* operands, bool line) {
  if (s.fails) return fail(s);
  DecodedOperand& operand = operands[0];
  std::string_view text = s.text_of(operand);
  if (operand.form == Form::kVariable) {
    const int slot = slot_of(s, operand);
    if (slot == VariableTable::kNotFound) return Outcome::kNext;
    text = variables_.value(slot);
  } else if (operand.form == Form::kDot) {
    text = line ? std::string_view() : std::string_view(" ");
  }
  if (line) console_.print_line(text);
  else console_.print_text(text);
  return Outcome::kNext;
}

// A number operand: a variable's value as a number (false when it is not
// declared), or the literal's number.
bool StatementEngine::number(const DecodedStatement& s, DecodedOperand& operand, float& x) {
  if (operand.form != Form::kVariable) {
    x = operand.number;
    return true;
  }
  const int slot = slot_of(s, operand);
  if (slot == VariableTable::kNotFound) return false;
  x = variables_.number(slot);
  return true;
}

// TEXT, BACK, XCUR, YCUR: the number rounded, halves to even. A colour at
// -1 or below, a column or row at 0 or below, changes nothing.
void StatementEngine::screen_setting(const DecodedStatement& s, DecodedOperand& operand) {
  const Statement kind = s.kind;
  float x;
  if (!number(s, operand, x)) return;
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

// PAUSE n waits n seconds (a key ends it early); PAUSE 0 or no number waits
// for a key; PAUSE [v] with v at 0 or below does not wait.
void StatementEngine::pause(const DecodedStatement& s, DecodedOperand& operand) {
  float x;
  if (operand.form == Form::kVariable) {
    if (number(s, operand, x) && x > 0) console_.sleep_seconds(round_half_even(x));
    return;
  }
  x = operand.number;
  if (x > 0) console_.sleep_seconds(round_half_even(x));
  else console_.wait_key();
}

// LET [target] [source] | LET [target] text
Outcome StatementEngine::let(DecodedStatement& s, DecodedOperand* operands) {
  if (s.fails) return fail(s);
  DecodedOperand& source = operands[1];
  switch (source.form) {
    case Form::kVariable: {
      const int slot = slot_of(s, source);
      if (slot != VariableTable::kNotFound) value_buffer_ = variables_.value(slot);
      const int target = slot_of(s, operands[0]);
      if (target != VariableTable::kNotFound) variables_.set_value(target, value_buffer_);
      break;
    }
    case Form::kLiteral: {
      const int target = slot_of(s, operands[0]);
      if (target != VariableTable::kNotFound) variables_.set_value(target, s.text_of(source));
      break;
    }
    default: break;  // nothing behind the separator
  }
  return Outcome::kNext;
}

// CALCVAR [target] operand op operand ...: strictly left to right, every
// step rounded to single precision; "/" by 0 and unknown operators change
// nothing. An undeclared operand leaves the value it would have set.
Outcome StatementEngine::calculate(DecodedStatement& s, DecodedOperand* operands) {
  const std::uint32_t count = s.operand_count;
  const int target = count > 0 ? slot_of(s, operands[0]) : VariableTable::kNotFound;
  if (count > 1) {
    DecodedOperand& first = operands[1];
    if (first.form != Form::kVariable) {
      accumulator_ = first.number;
    } else if (const int slot = slot_of(s, first); slot != VariableTable::kNotFound) {
      accumulator_ = variables_.number(slot);
    }
  }
  for (std::uint32_t i = 2; i < count; ++i) {
    DecodedOperand& operand = operands[i];
    if (operand.form != Form::kVariable) {
      operand_value_ = operand.number;
    } else if (const int slot = slot_of(s, operand); slot != VariableTable::kNotFound) {
      operand_value_ = variables_.number(slot);
    }
    const double a = accumulator_, b = operand_value_;
    switch (operand.mark) {
      case '+': accumulator_ = to_single(a + b); break;
      case '-': accumulator_ = to_single(a - b); break;
      case '*': accumulator_ = to_single(a * b); break;
      case '/':
        if (operand_value_ != 0) accumulator_ = to_single(a / b);
        break;
      default: break;
    }
  }
  if (s.fails) return fail(s);
  if (target != VariableTable::kNotFound) variables_.set_number(target, accumulator_);
  return Outcome::kNext;
}

// LINKVAR [target] operand operand ...: the character between two operands
// is not looked at. Where the accumulator is known to equal a slot's value
// (its last target, unwritten since), that slot's text is not copied into
// it again, and a result for that slot is appended to the value in place.
Outcome StatementEngine::link(DecodedStatement& s, DecodedOperand* operands) {
  const std::uint32_t count = s.operand_count;
  const int target = count > 0 ? slot_of(s, operands[0]) : VariableTable::kNotFound;
  if (accumulator_slot_ != VariableTable::kNotFound &&
      variables_.version(accumulator_slot_) != accumulator_version_)
    accumulator_slot_ = VariableTable::kNotFound;
  if (count > 1) {
    DecodedOperand& first = operands[1];
    if (first.form != Form::kVariable) {
      text_accumulator_.assign(s.text_of(first));
      accumulator_slot_ = VariableTable::kNotFound;
    } else if (const int slot = slot_of(s, first); slot != VariableTable::kNotFound) {
      if (slot != accumulator_slot_) {
        text_accumulator_.assign(variables_.value(slot));
        accumulator_slot_ = slot;
        accumulator_version_ = variables_.version(slot);
      }
    }
  }
  // From here on the accumulator's first `kept` bytes equal the value of
  // accumulator_slot_ (when there is one).
  const std::size_t kept = text_accumulator_.size();
  for (std::uint32_t i = 2; i < count; ++i) {
    DecodedOperand& operand = operands[i];
    if (operand.form != Form::kVariable) {
      text_accumulator_.append(s.text_of(operand));
    } else if (const int slot = slot_of(s, operand); slot != VariableTable::kNotFound) {
      text_accumulator_.append(variables_.value(slot));
    }
  }
  if (s.fails) {
    accumulator_slot_ = VariableTable::kNotFound;
    return fail(s);
  }
  if (target == VariableTable::kNotFound) {
    if (text_accumulator_.size() != kept) accumulator_slot_ = VariableTable::kNotFound;
    return Outcome::kNext;
  }
  if (target == accumulator_slot_) {
    variables_.append_value(target, std::string_view(text_accumulator_).substr(kept));
  } else {
    variables_.set_value(target, text_accumulator_);
  }
  accumulator_slot_ = target;
  accumulator_version_ = variables_.version(target);
  return Outcome::kNext;
}

// IF: the first name's value (when declared) becomes the comparison buffer;
// the second operand is a literal, a variable's value (its name when it is
// not declared), or the first name itself. True when the test holds.
Outcome StatementEngine::condition(DecodedStatement& s, DecodedOperand* operands) {
  if (s.operand_count > 0) {
    const int slot = slot_of(s, operands[0]);
    if (slot != VariableTable::kNotFound) {
      comparison_is_number_ = variables_.whole_number(slot, comparison_number_);
      if (!comparison_is_number_) comparison_buffer_.assign(variables_.value(slot));
    }
  }
  if (s.fails) return fail(s);
  DecodedOperand& second = operands[1];
  bool equal;
  if (comparison_is_number_) {
    equal = equals_comparison_number(s, second);
  } else {
    std::string_view token = s.text_of(second);
    if (second.form == Form::kVariable) {
      const int slot = slot_of(s, second);
      if (slot != VariableTable::kNotFound) token = variables_.value(slot);
    }
    equal = comparison_buffer_ == token;
  }
  return equal != s.negated ? Outcome::kGuarded : Outcome::kNext;
}

// The buffer holds the text of a whole number: a text equals it only if it
// is the text of that number, and two texts of whole numbers are equal
// exactly when the numbers are.
bool StatementEngine::equals_comparison_number(const DecodedStatement& s, DecodedOperand& second) {
  if (second.form == Form::kLiteral) return second.whole && second.number == comparison_number_;
  if (second.form == Form::kVariable) {
    if (const int slot = slot_of(s, second); slot != VariableTable::kNotFound) {
      float x;
      if (variables_.whole_number(slot, x)) return x == comparison_number_;
      return comparison_text() == variables_.value(slot);
    }
  }
  return comparison_text() == s.text_of(second);  // an undeclared name, or the first name
}

const std::string& StatementEngine::comparison_text() {
  if (comparison_is_number_) {
    number_text(comparison_number_, comparison_buffer_);
    comparison_is_number_ = false;
  }
  return comparison_buffer_;
}

}  // namespace vx
