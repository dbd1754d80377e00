// vxi: start-up, the line loop with its keyword dispatch, labels and GOTO,
// the end statements, the unmatched-line report and the usage handler.
#include "interpreter/interpreter.h"

#include <array>
#include <cstdio>

#include "common/failure.h"
#include "common/number_text.h"
#include "common/shell_files.h"

namespace vx {

namespace {

// The keywords vxi knows, tested in the statement table's order in any
// letter case; a keyword matches when the text begins with it (REMARK is a
// comment, ENDING ends the program). A match is the statement's kind.
constexpr auto kKeywordIndex =
    index_keywords(kStatements, [](const StatementInfo& row) { return row.interpreted; });
constexpr int kNoKeyword = static_cast<int>(kStatements.size());

int match_keyword(std::string_view text) {
  return static_cast<int>(find_keyword(kKeywordIndex, text));
}

// Statements during which the script file may be changed by someone else.
bool may_change_files(Statement kind) {
  return kind == Statement::kShell || kind == Statement::kInput || kind == Statement::kPause;
}

}  // namespace

Interpreter::Interpreter(Console& console, StatementEngine::CommandRunner run_command)
    : console_(console),
      engine_(console, variables_, kInterpreterDialect, std::move(run_command)),
      trace_(console) {}

int Interpreter::run(const std::string& script_name, std::string_view typed) {
  console_.clear_screen();
  console_.set_color(15);
  console_.print_line("Vorlix PL Interpreter 1.0");
  console_.set_color(7);
  console_.print_line("Runs .vx scripts line by line. Written by the Vorlix PL developers.");
  console_.print_line("");
  console_.print_line("");
  script_name_ = script_name;
  typed_ = typed;
  own_name_ = to_upper_ascii(script_name);
  variables_.set_builtin(VariableTable::kOwnName, "ownname", own_name_);
  variables_.set_builtin(VariableTable::kCommandLine, "cmdln", "");
  variables_.set_builtin(VariableTable::kCursorRow, "csrlin", "");

  // The usage handler is armed before the script is first opened and stays
  // armed for the whole run: every failing operation ends here.
  try {
    open_script();
    long lines_run = 0;
    while (next_line_ < script_.line_count()) {
      if (line_limit_ > 0 && ++lines_run > line_limit_) break;
      engine_.refresh_cursor_row();
      const std::size_t index = next_line_++;
      current_index_ = index;
      line_number_ += 1;
      const std::string& line = script_.line(index);
      if (line.empty()) continue;
      const std::string_view statement_text = trim_blanks(line);
      int keyword = script_.tag(index);
      if (keyword < 0) {
        keyword = match_keyword(statement_text);
        script_.set_tag(index, keyword);
      }
      if (trace_.on()) [[unlikely]] trace_line(index, statement_text, keyword);
      switch (execute_line(statement_text, keyword)) {
        case Flow::kNext: break;
        case Flow::kJump:
          jump_pending_ = true;
          open_script();
          break;
        case Flow::kEnd: return 0;
      }
    }
    return 0;
  } catch (const Failure& failure) {
    console_.print_line("");
    console_.print_line("Usage: vxi [vx program]");
    if (line_number_ > 0 && diagnostics_) report_failed_line(failure);
    return kExitFailure;
  }
}

// Where the usage handler was entered from, for the user: one line on the
// diagnostics stream, "script:line: statement: reason". The transcript stays as it was.
// An operation that names a file or a program ("start /bin/sh") is named
// too; the others (locate, set_color) add nothing the statement does not say.
void Interpreter::report_failed_line(const Failure& failure) {
  console_.flush();
  std::string_view statement;
  if (current_index_ < script_.line_count()) statement = trim_blanks(script_.line(current_index_));
  const bool names_object = failure.operation().find(' ') != std::string::npos;
  const std::string reason = names_object ? failure.operation() + ": " + failure.reason() : failure.reason();
  std::fprintf(diagnostics_, "%s:%ld: %.*s: %s\n", script_.path().c_str(), static_cast<long>(line_number_),
               static_cast<int>(statement.size()), statement.data(), reason.c_str());
}

// Opening the script, at start-up and for every GOTO: the built-ins get their
// start values, the line count starts again, and a pending jump reads forward
// to the first line that, trimmed, equals the label sought; nothing is
// carried out on the way. Without such a line the run ends at the end of the
// script.
void Interpreter::open_script() {
  script_.open(script_name_, typed_);
  // The built-ins were named in run(); only their values can have changed
  // since (csrlin keeps its own).
  variables_.reset_value(VariableTable::kOwnName, own_name_);
  variables_.reset_value(VariableTable::kCommandLine, "");
  next_line_ = 0;
  line_number_ = 0;
  if (jump_pending_) {
    jump_pending_ = false;
    const std::size_t found = script_.find_label(label_sought_);
    next_line_ = found == ScriptFile::kNoLine ? script_.line_count() : found + 1;
    line_number_ = static_cast<float>(next_line_);
  }
}

// The statement step: the keyword decides; a true IF hands the rest of its
// line back here as a statement of its own, under the same line number.
Interpreter::Flow Interpreter::execute_line(std::string_view statement_text, int keyword) {
  for (;;) {
    if (keyword == kNoKeyword) {
      unmatched_line(statement_text);
      return Flow::kNext;
    }
    const Statement kind = static_cast<Statement>(keyword);
    const int base = statement_info(kind).operand_column - 1;
    const Outcome outcome = engine_.execute(kind, statement_text, base);
    if (may_change_files(kind)) script_.forget();
    switch (outcome) {
      case Outcome::kNext:
      case Outcome::kMalformed: return Flow::kNext;
      case Outcome::kEnd: return Flow::kEnd;
      case Outcome::kJump:
        label_sought_ = engine_.label();
        return Flow::kJump;
      case Outcome::kGuarded:
        statement_text = trim_blanks(statement_text.substr(engine_.guarded_start()));
        keyword = match_keyword(statement_text);
        break;
    }
  }
}

// "+ script:line: statement" for every line carried out; comments and label
// lines do nothing and are left out.
void Interpreter::trace_line(std::size_t index, std::string_view statement_text, int keyword) {
  if (keyword != kNoKeyword && (static_cast<Statement>(keyword) == Statement::kRemark ||
                                static_cast<Statement>(keyword) == Statement::kLabel))
    return;
  // The command tail is in upper case: the name as the file is found.
  if (trace_name_.empty()) trace_name_ = base_name(resolve_name(script_name_, false, typed_));
  std::string where = trace_name_ + ":" + std::to_string(index + 1);
  trace_.write(where, statement_text);
}

void Interpreter::unmatched_line(std::string_view statement_text) {
  console_.set_color(4, 0);
  console_.print_number(line_number_);
  console_.print_text(" = Error: ");
  console_.print_line(statement_text);
  console_.set_color(7, 0);
}

}  // namespace vx
