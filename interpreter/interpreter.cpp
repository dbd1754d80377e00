// vxi: start-up, the line loop with its keyword dispatch, labels and GOTO,
// the end statements, the unmatched-line report and the usage handler.
#include "interpreter/interpreter.h"

#include <array>

#include "common/failure.h"
#include "common/number_text.h"

namespace vx {

namespace {

// What a line's keyword selects, tested in this order on the upper-case
// statement text; a keyword matches when the text begins with it (REMARK is
// a comment, ENDING ends the program). ECHOLN must come before ECHO.
enum class Action { kComment, kLabel, kStatement, kEnd };
struct Keyword {
  std::string_view keyword;
  Action action;
  Statement kind;
};
constexpr std::array<Keyword, 21> kDispatch{{
    {"REM", Action::kComment, Statement::kStop},
    {"%", Action::kLabel, Statement::kStop},
    {"ECHOLN", Action::kStatement, Statement::kEchoLine},
    {"ECHO", Action::kStatement, Statement::kEcho},
    {"INPUT", Action::kStatement, Statement::kInput},
    {"DEC", Action::kStatement, Statement::kDeclare},
    {"PAUSE", Action::kStatement, Statement::kPause},
    {"SHELL", Action::kStatement, Statement::kShell},
    {"CLS", Action::kStatement, Statement::kClear},
    {"IF", Action::kStatement, Statement::kIf},
    {"CALCVAR", Action::kStatement, Statement::kCalc},
    {"LINKVAR", Action::kStatement, Statement::kLink},
    {"LET", Action::kStatement, Statement::kLet},
    {"GOTO", Action::kStatement, Statement::kGoto},
    {"XCUR", Action::kStatement, Statement::kColumn},
    {"YCUR", Action::kStatement, Statement::kRow},
    {"TEXT", Action::kStatement, Statement::kText},
    {"BACK", Action::kStatement, Statement::kBack},
    {"END", Action::kEnd, Statement::kStop},
    {"HALT", Action::kEnd, Statement::kStop},
    {"EXIT", Action::kEnd, Statement::kStop},
}};

const Keyword* match_keyword(std::string_view upper) {
  for (const auto& k : kDispatch)
    if (starts_with_keyword(upper, k.keyword)) return &k;
  return nullptr;
}

}  // namespace

Interpreter::Interpreter(Console& console)
    : console_(console), engine_(console, variables_, kInterpreterDialect) {}

int Interpreter::run(const std::string& script_name) {
  console_.clear_screen();
  console_.set_color(15);
  console_.print_line("Vorlix PL Interpreter 1.0");
  console_.set_color(7);
  console_.print_line("Runs .vx scripts line by line. Written by the Vorlix PL developers.");
  console_.print_line("");
  console_.print_line("");
  script_name_ = script_name;

  // The usage handler is armed before the script is first opened and stays
  // armed for the whole run: every failing operation ends here.
  try {
    open_script();
    while (!script_.at_end()) {
      variables_.value(VariableTable::kCursorRow) = number_text(static_cast<float>(console_.cursor_row()));
      std::string line = script_.read_line();
      line_number_ += 1;
      if (line.empty()) continue;
      switch (execute_line(trim_blanks(line))) {
        case Flow::kNext: break;
        case Flow::kJump:
          script_.close();
          jump_pending_ = true;
          open_script();
          break;
        case Flow::kEnd:
          script_.close();
          return 0;
      }
    }
    return 0;
  } catch (const Failure&) {
    console_.print_line("");
    console_.print_line("Usage: vxi [vx program]");
    return kExitFailure;
  }
}

void Interpreter::open_script() {
  script_.open(script_name_);
  variables_.set_builtin(VariableTable::kOwnName, "ownname", to_upper_ascii(script_name_));
  variables_.set_builtin(VariableTable::kCommandLine, "cmdln", "");
  variables_.set_builtin(VariableTable::kCursorRow, "csrlin",
                         variables_.value(VariableTable::kCursorRow));
  line_number_ = 0;
  if (jump_pending_) {
    jump_pending_ = false;
    search_label();
  }
}

// Reads forward from the top to the first line that, trimmed, equals the
// label sought; nothing is carried out on the way. At the end of the script
// the line loop ends the program.
void Interpreter::search_label() {
  while (!script_.at_end()) {
    std::string line = script_.read_line();
    line_number_ += 1;
    if (trim_blanks(line) == label_sought_) return;
  }
}

Interpreter::Flow Interpreter::execute_line(std::string_view statement_text) {
  for (;;) {
    const std::string upper = to_upper_ascii(statement_text);
    const Keyword* keyword = match_keyword(upper);
    if (!keyword) {
      unmatched_line(statement_text);
      return Flow::kNext;
    }
    switch (keyword->action) {
      case Action::kComment:
      case Action::kLabel: return Flow::kNext;
      case Action::kEnd: return Flow::kEnd;
      case Action::kStatement: break;
    }
    const int base = statement_info(keyword->kind).operand_column - 1;
    switch (engine_.execute(keyword->kind, statement_text, base)) {
      case Outcome::kNext:
      case Outcome::kMalformed: return Flow::kNext;
      case Outcome::kEnd: return Flow::kEnd;
      case Outcome::kJump:
        label_sought_ = engine_.label();
        return Flow::kJump;
      case Outcome::kGuarded:
        // The rest of the line is a statement of its own, under the same
        // line number.
        statement_text = trim_blanks(statement_text.substr(engine_.guarded_start()));
        break;
    }
  }
}

void Interpreter::unmatched_line(std::string_view statement_text) {
  console_.set_color(4, 0);
  console_.print_number(line_number_);
  console_.print_text(" = Error: ");
  console_.print_line(statement_text);
  console_.set_color(7, 0);
}

}  // namespace vx
