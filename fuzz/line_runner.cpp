// The interpreter's line loop, reading its file again at every GOTO.
#include "fuzz/line_runner.h"

#include "common/text_files.h"
#include "core/failure.h"
#include "core/text.h"

namespace vx::fuzz {

namespace {

// Only rows flagged as interpreted are indexed, so a statement without the flag finds no keyword
// and ends in the error line of run.
constexpr auto kKeywords = index_keywords(kStatements, [](const StatementInfo& row) { return row.interpreted; });

}  // namespace

LineRunner::LineRunner(Console& console, StatementEngine::CommandRunner commands, long line_limit)
    : console_(console), engine_(console, variables_, kInterpreterDialect, std::move(commands)),
      lines_left_(line_limit) {}

// The script read from the file, the built-ins at their start values, and,
// for a GOTO, the line behind the first one that trimmed is the label.
void LineRunner::open(const std::string& name, const std::string& label) {
  TextInput input;
  input.open(name);
  lines_.clear();
  for (std::string_view line; input.next_line(line);) lines_.emplace_back(line);
  // The cursor row needs no reset here, because run refreshes it before every line.
  variables_.reset_value(VariableTable::kOwnName, own_name_);
  variables_.reset_value(VariableTable::kCommandLine, "");
  next_ = 0;
  if (!label.empty()) {
    while (next_ < lines_.size() && trim_blanks(lines_[next_]) != label) ++next_;
    // A label at index 3 gives 4, the line behind it; a label not found gives the size, so run's
    // loop stops and returns kEnd.
    next_ = next_ < lines_.size() ? next_ + 1 : lines_.size();
  }
  line_number_ = static_cast<float>(next_);
}

LineRunner::End LineRunner::run(const std::string& name) {
  // The fuzz target compares whole screens, so the banner's text and colors must match the
  // interpreter's.
  console_.clear_screen();
  console_.set_color(15);
  console_.print_line("Vorlix PL Interpreter 1.0");
  console_.set_color(7);
  console_.print_line("Runs .vx scripts line by line. Written by the Vorlix PL developers.");
  console_.print_line("");
  console_.print_line("");
  own_name_ = to_upper_ascii(name);
  variables_.set_builtin(VariableTable::kOwnName, "ownname", own_name_);
  variables_.set_builtin(VariableTable::kCommandLine, "cmdln", "");
  variables_.set_builtin(VariableTable::kCursorRow, "csrlin", "");
  try {
    open(name, "");
    while (next_ < lines_.size()) {
      // Empty lines count too, and a GOTO does not refill the budget: with a limit of 2, two lines
      // run and a third returns kLimit.
      if (--lines_left_ < 0) return End::kLimit;
      engine_.refresh_cursor_row();
      // A copy, because text views into it while open may clear lines_.
      const std::string line = lines_[next_++];
      line_number_ += 1;
      if (line.empty()) continue;
      std::string_view text = trim_blanks(line);
      for (;;) {
        const std::size_t keyword = find_keyword(kKeywords, text);
        if (keyword == kStatements.size()) {
          console_.set_color(4, 0);
          console_.print_number(line_number_);
          console_.print_text(" = Error: ");
          console_.print_line(text);
          console_.set_color(7, 0);
          break;
        }
        const Statement kind = static_cast<Statement>(keyword);
        // The operand column counts from 1 and execute takes an offset from 0, so column 6 is
        // passed as 5.
        const Outcome outcome = engine_.execute(kind, text, statement_info(kind).operand_column - 1);
        if (outcome == Outcome::kEnd) return End::kEnd;
        if (outcome == Outcome::kJump) {
          const std::string label = engine_.label();
          open(name, label);
          break;
        }
        if (outcome != Outcome::kGuarded) break;
        // The guarded statement takes another pass without using up the line limit; its start
        // counts from the current text, not from the whole line.
        text = trim_blanks(text.substr(engine_.guarded_start()));
      }
    }
    return End::kEnd;
  } catch (const Failure&) {
    console_.print_line("");
    console_.print_line("Usage: vxi [vx program]");
    return End::kUsage;
  }
}

}  // namespace vx::fuzz
