// The statements of the script language and what they do.
//
// Operands are taken apart by their layout (language/operand_layout.h).
// Decoding does every scan of a statement once; where each operand stands
// depends on the text alone, never on the variables, so running the decoded
// statement does what scanning it anew each time would do.
#include "language/statement_engine.h"

#include <cfloat>
#include <cmath>

#include "common/processes.h"
#include "core/failure.h"
#include "core/field_scanner.h"
#include "core/number_text.h"

namespace vx {

namespace {

using Form = DecodedOperand::Form;

// Keeps a result within the single-precision range: beyond it the largest
// magnitude stands in, so that every stored number reads back as a number.
float to_single(double x) {
  const float single = static_cast<float>(x);
  if (std::isfinite(single)) [[likely]] return single;
  if (std::isnan(x)) return 0.0f;
  return x > 0 ? FLT_MAX : -FLT_MAX;
}

// The statements that may take a short path (DecodedStatement::Shape): a
// LET only of a name.
bool may_take_short_path(const DecodedStatement& s, const DecodedOperand* operands) {
  if (s.kind == Statement::kCalc || s.kind == Statement::kIf) return true;
  return s.kind == Statement::kLet && s.operand_count == 2 && operands[1].form == Form::kVariable;
}

}  // namespace

// Receives what the walk of a statement's operand finds (walk_operand) and
// appends it to the program as the statement's operands.
class StatementEngine::Decoder {
 public:
  // `variables`: where names are looked up (none for DEC, whose names are
  // declared).
  Decoder(std::string_view text, DecodedProgram& program, std::size_t statement, const VariableTable* variables)
      : text_(text), program_(program), statement_(statement), variables_(variables) {}

  void name(std::string_view name, char mark) {
    DecodedOperand& operand = add(Form::kVariable, name);
    operand.mark = mark;
    if (variables_) operand.slot = static_cast<std::int16_t>(variables_->find_variable(name));
  }
  void literal(std::string_view text, Literal kind, char mark) {
    DecodedOperand& operand = add(Form::kLiteral, text);
    operand.mark = mark;
    if (kind != Literal::kText) operand.number = to_number(text);
    if (kind == Literal::kComparison) operand.whole = is_whole_number_text(text);
  }
  void dot() { add(Form::kDot); }
  void nothing() { add(Form::kNothing); }
  void first_name(std::string_view first) { add(Form::kFirstName, first); }
  void negated() { program_.statement(statement_).negated = true; }
  void rest(std::size_t index) { program_.statement(statement_).start = static_cast<std::uint32_t>(index); }

 private:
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

  std::string_view text_;
  DecodedProgram& program_;
  std::size_t statement_;  // the index of the statement being decoded
  const VariableTable* variables_;
};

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
  // The names' slots are found as the walk meets them (see resolve).
  Decoder decoder(text, program, index, kind == Statement::kDeclare ? nullptr : &variables_);
  const char fails = walk_operand(statement_info(kind).layout, dialect_, text, base, decoder);
  DecodedStatement& decoded = program.statement(index);  // the walk may have moved it
  decoded.fails = fails;
  decoded.may_change_files = statement_info(kind).may_change_files;
  decoded.resolved = variables_.names_written();
  if (DecodedOperand* operands = program.operands(index); may_take_short_path(decoded, operands))
    decoded.shape = shape_of(decoded, operands);
  // Slot 3 is found by its name only (no statement renames a slot).
  if (kind != Statement::kDeclare && !cursor_row_read_) {
    const DecodedStatement& s = program.statement(index);
    const DecodedOperand* operands = program.operands(index);
    for (std::uint32_t i = 0; i < s.operand_count; ++i)
      if (operands[i].form == Form::kVariable && s.text_of(operands[i]) == "csrlin") cursor_row_read_ = true;
  }
  return index;
}

// The short path a statement takes while its names find the slots they find
// now (see resolve): each one's names declared.
DecodedStatement::Shape StatementEngine::shape_of(const DecodedStatement& s, DecodedOperand* operands) {
  using Shape = DecodedStatement::Shape;
  constexpr int kNotFound = VariableTable::kNotFound;
  if (s.fails) return Shape::kGeneral;
  if (s.kind == Statement::kCalc && s.operand_count == 3 && operands[0].slot != kNotFound &&
      operands[1].form == Form::kVariable && operands[1].slot != kNotFound &&
      operands[2].form == Form::kLiteral && (operands[2].mark == '+' || operands[2].mark == '-')) {
    const float n = operands[2].number;
    if (n > -1e7f && n < 1e7f && static_cast<float>(static_cast<long>(n)) == n) {
      operands[2].signed_number = operands[2].mark == '+' ? n : -n;
      return Shape::kCounter;
    }
  }
  if (s.kind == Statement::kIf && s.operand_count == 2 && operands[0].form == Form::kVariable &&
      operands[0].slot != kNotFound && operands[1].form == Form::kLiteral && operands[1].whole)
    return Shape::kCompareWhole;
  if (s.kind == Statement::kLet && s.operand_count == 2 && operands[0].form == Form::kVariable &&
      operands[0].slot != kNotFound && operands[1].form == Form::kVariable && operands[1].slot != kNotFound)
    return Shape::kLetVariable;
  return Shape::kGeneral;
}

// Every name's slot found again (as decode found them), and the statement's
// short path with them. DEC's names are declared, not looked up.
void StatementEngine::resolve(DecodedStatement& s, DecodedOperand* operands) const {
  s.resolved = variables_.names_written();
  if (s.kind == Statement::kDeclare) return;
  for (std::uint32_t i = 0; i < s.operand_count; ++i) {
    DecodedOperand& operand = operands[i];
    if (operand.form == Form::kVariable)
      operand.slot = static_cast<std::int16_t>(variables_.find_variable(s.text_of(operand)));
  }
  if (may_take_short_path(s, operands)) s.shape = shape_of(s, operands);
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

// Each statement's handler returns the statement's outcome. Every kind has
// its case and there is no default: a kind without one does not compile
// (-Werror=switch, language/CMakeLists.txt).
Outcome StatementEngine::run_general(DecodedStatement& s, DecodedOperand* operands) {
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
    // The statements that wait, read, clear or run commands, whose own time
    // dwarfs their dispatch.
    case Statement::kDeclare: return declare(s, operands);
    case Statement::kInput: return input(s, operands);
    case Statement::kPause: return pause(s, operands);
    case Statement::kShell: return shell(s, operands);
    case Statement::kClear: return clear(s, operands);
    case Statement::kText:
    case Statement::kBack:
    case Statement::kColumn:
    case Statement::kRow: return screen_setting(s, operands);
    case Statement::kBeep: return beep(s);
  }
  return Outcome::kNext;  // not reached
}

// DEC: the names in front of a failed scan are declared.
Outcome StatementEngine::declare(DecodedStatement& s, DecodedOperand* operands) {
  for (std::uint32_t i = 0; i < s.operand_count; ++i) variables_.declare_variable(s.text_of(operands[i]));
  return s.fails ? fail(s) : Outcome::kNext;
}

// INPUT [name]: a typed line, when the name is declared.
Outcome StatementEngine::input(DecodedStatement& s, DecodedOperand* operands) {
  if (s.fails) return fail(s);
  DecodedOperand& operand = operands[0];
  if (const int slot = slot_of(s, operand); slot != VariableTable::kNotFound)
    variables_.set_value(slot, console_.read_line("", false));
  return Outcome::kNext;
}

// SHELL: the text, or the variable's value when it is declared.
Outcome StatementEngine::shell(DecodedStatement& s, DecodedOperand* operands) {
  if (s.fails) return fail(s);
  DecodedOperand& operand = operands[0];
  if (operand.form != Form::kVariable) {
    run_command_(std::string(s.text_of(operand)));
  } else if (const int slot = slot_of(s, operand); slot != VariableTable::kNotFound) {
    run_command_(variables_.value(slot));
  }
  return Outcome::kNext;
}

// CLS n: n > 0 becomes the background first; CLS [v] with v undeclared does
// not clear at all.
Outcome StatementEngine::clear(DecodedStatement& s, DecodedOperand* operands) {
  if (s.fails) return fail(s);
  DecodedOperand& operand = operands[0];
  float x;
  if (!number(s, operand, x)) return Outcome::kNext;
  if (x > 0) console_.set_background(static_cast<int>(round_half_even(x)));
  console_.clear_screen();
  return Outcome::kNext;
}

Outcome StatementEngine::beep(DecodedStatement& s) {
  if (s.fails) return fail(s);
  console_.play_tone(400, 3);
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
Outcome StatementEngine::screen_setting(DecodedStatement& s, DecodedOperand* operands) {
  if (s.fails) return fail(s);
  DecodedOperand& operand = operands[0];
  const Statement kind = s.kind;
  float x;
  if (!number(s, operand, x)) return Outcome::kNext;
  const bool colour = kind == Statement::kText || kind == Statement::kBack;
  if (!(x > (colour ? -1.0f : 0.0f))) return Outcome::kNext;
  const int n = static_cast<int>(round_half_even(x));
  switch (kind) {
    case Statement::kText: console_.set_color(n); break;
    case Statement::kBack: console_.set_background(n); break;
    case Statement::kColumn: console_.locate_column(n); break;
    default: console_.locate(n); break;
  }
  return Outcome::kNext;
}

// PAUSE n waits n seconds (a key ends it early); PAUSE 0 or no number waits
// for a key; PAUSE [v] with v at 0 or below does not wait.
Outcome StatementEngine::pause(DecodedStatement& s, DecodedOperand* operands) {
  if (s.fails) return fail(s);
  DecodedOperand& operand = operands[0];
  float x;
  if (operand.form == Form::kVariable) {
    if (number(s, operand, x) && x > 0) console_.sleep_seconds(round_half_even(x));
    return Outcome::kNext;
  }
  x = operand.number;
  if (x > 0) console_.sleep_seconds(round_half_even(x));
  else console_.wait_key();
  return Outcome::kNext;
}

// LET [target] [source] | LET [target] text
Outcome StatementEngine::let(DecodedStatement& s, DecodedOperand* operands) {
  if (s.fails) return fail(s);
  DecodedOperand& source = operands[1];
  switch (source.form) {
    case Form::kVariable: {
      // The working value is the source's value, when it is declared; the
      // target shares its characters.
      if (const int slot = slot_of(s, source); slot != VariableTable::kNotFound)
        let_value_ = variables_.shared_value(slot);
      if (const int target = slot_of(s, operands[0]); target != VariableTable::kNotFound)
        variables_.set_value(target, let_value_);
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

Outcome StatementEngine::let_variable(DecodedOperand* operands) {
  let_value_ = variables_.shared_value(operands[1].slot);
  variables_.share_value(operands[0].slot, let_value_);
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
      if (!comparison_is_number_) take_comparison_text(slot);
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
    comparison_slot_ = VariableTable::kNotFound;
  }
  return comparison_buffer_;
}

// The buffer becomes the slot's value. A value that grows (IF [t]=... as
// LINKVAR appends to [t]) costs what was appended, not its whole length.
void StatementEngine::take_comparison_text(int slot) {
  const std::string& value = variables_.value(slot);
  const std::uint32_t rewrites = variables_.rewrites(slot);
  if (slot == comparison_slot_ && rewrites == comparison_rewrites_ && comparison_buffer_.size() <= value.size()) {
    comparison_buffer_.append(value, comparison_buffer_.size());
  } else {
    comparison_buffer_.assign(value);
    comparison_slot_ = slot;
    comparison_rewrites_ = rewrites;
  }
}

}  // namespace vx
