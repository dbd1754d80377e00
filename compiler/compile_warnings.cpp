// The compiler's warnings: labels the compiled program does not find, trailing
// blanks it keeps, IF conditions that guard another line's statement.
#include "compiler/compile_warnings.h"

#include <algorithm>

#include "core/text.h"

namespace vx {

namespace {

std::string quoted(std::string_view statement) { return "\"" + std::string(statement) + "\""; }

bool ends_in_blank(std::string_view text) { return !text.empty() && text.back() == ' '; }

// The form in which vxi's trimming and any letter case would match a label.
std::string near_form(std::string_view label) {
  while (ends_in_blank(label)) label.remove_suffix(1);
  return to_lower_ascii(label);
}

// Whether the record's operand keeps trailing blanks that change what the
// statement does: those of a text it prints or assigns (vxi trims every line
// at both ends; the compiler keeps them). Behind a variable, a number, a list
// of names or a command line for the shell they change nothing. GOTO's label
// is checked on its own.
bool keeps_trailing_blanks(Statement kind, std::string_view operand) {
  if (!ends_in_blank(operand)) return false;
  switch (kind) {
    case Statement::kEchoLine:
    case Statement::kEcho:
      // The separator at 1; "[" at 2 names a variable, "." at 1 prints a blank.
      return !(operand.size() > 1 && operand[1] == '[') && operand[0] != '.';
    case Statement::kLet: {
      // LET [target] value: the value stands one character behind the "]".
      const std::size_t close = operand.find(']');
      if (close == std::string_view::npos) return false;
      const std::size_t value = close + 2;
      return !(value < operand.size() && operand[value] == '[');
    }
    default: return false;
  }
}

}  // namespace

void CompileWarnings::note_line(long line, std::string_view statement, const Translation& translation) {
  using Result = Translation::Result;
  const bool writes_record = !translation.conditions.empty() || translation.result == Result::kCodeRecord ||
                             translation.result == Result::kLabelRecord;
  if (translation.result == Result::kLabelRecord) {
    // A label record behind a condition record is part of it: the label
    // search never finds it.
    const std::string_view name = translation.operand.substr(1);
    if (!translation.conditions.empty() || pending_line_ != 0) {
      add(near_guarded_, line, translation.operand);
    } else if (found_.find(name) == found_.end()) {  // the first line of that label
      found_.emplace(name, line);
      add(near_found_, line, translation.operand);
    }
  }
  if (writes_record) resolve_pending_condition(line);
  if (!translation.conditions.empty() && translation.result == Result::kNothing) {
    pending_line_ = line;
    pending_statement_ = statement;
  }
  if (translation.result != Result::kCodeRecord) return;
  if (translation.kind == Statement::kGoto) {
    if (found_.find(translation.operand) == found_.end())
      jumps_.push_back({line, std::string(statement), "%" + std::string(translation.operand)});
  } else if (keeps_trailing_blanks(translation.kind, translation.operand)) {
    warnings_.push_back({line, quoted(statement) + ": the compiled program keeps the trailing blanks, vxi drops them"});
  }
}

void CompileWarnings::note_line_behind_end(long line, std::string_view statement) {
  const std::string_view text = trim_leading_blanks(statement);
  if (!text.empty() && text.front() == '%') add(near_behind_end_, line, text);
}

void CompileWarnings::add(Labels& labels, long line, std::string_view text) {
  auto [at, added] = labels.try_emplace(near_form(text));
  if (added) at->second = {line, std::string(text)};
}

// The condition record of an IF that guarded nothing stands in front of the
// next record written: the one of `line`.
void CompileWarnings::resolve_pending_condition(long line) {
  if (pending_line_ == 0) return;
  warnings_.push_back({pending_line_, quoted(pending_statement_) +
                                          ": the IF guards no statement; in the compiled program its "
                                          "condition guards the statement of line " +
                                          std::to_string(line) + " instead"});
  pending_line_ = 0;
}

// The label search of a compiled program compares byte for byte; vxi trims
// the label line and the GOTO line, and compares case for case too.
void CompileWarnings::check_jump(const Jump& jump) {
  if (found_.find(std::string_view(jump.label).substr(1)) != found_.end()) return;  // further down
  const std::string sought = near_form(jump.label);
  // The labels the compiled program does not find, each with the reason.
  const struct {
    const Labels& labels;
    const char* why;
  } kinds[] = {
      {near_found_, " matches only when trailing blanks or letter case are ignored"},
      {near_guarded_, " stands behind an IF condition, whose record holds it"},
      {near_behind_end_, " stands behind END, which is not compiled"},
  };
  std::string why = "no line defines the label " + quoted(jump.label);
  for (const auto& kind : kinds) {
    auto found = kind.labels.find(sought);
    if (found == kind.labels.end()) continue;
    why = "the label " + quoted(found->second.text) + " of line " + std::to_string(found->second.line) + kind.why;
    break;
  }
  warnings_.push_back({jump.line, quoted(jump.statement) + ": " + why +
                                      "; the compiled program ends here without a word"});
}

std::vector<CompileWarning> CompileWarnings::finish() {
  if (pending_line_ != 0) {
    warnings_.push_back({pending_line_, quoted(pending_statement_) +
                                            ": the IF guards no statement, and no statement follows; in the "
                                            "compiled program its condition ends in the runtime error report"});
    pending_line_ = 0;
  }
  for (const Jump& jump : jumps_) check_jump(jump);
  std::stable_sort(warnings_.begin(), warnings_.end(),
                   [](const CompileWarning& a, const CompileWarning& b) { return a.line < b.line; });
  return std::move(warnings_);
}

}  // namespace vx
