// The script checker, the compiler's side: every line as vxc translates it
// (language/translator.h), for what vxc refuses where vxi does not, and for
// what the compiled program will do differently from vxi: labels it does not
// find, trailing blanks it keeps, IF conditions that guard another line.
#include <algorithm>

#include "language/translator.h"
#include "core/text.h"
#include "language/script_check_internal.h"

namespace vx::check {

namespace {

bool ends_in_blank(std::string_view text) { return !text.empty() && text.back() == ' '; }

// The form in which vxi's trimming would match a label line: trailing blanks
// gone (letter case counts in both programs).
std::string_view near_form(std::string_view label) {
  while (ends_in_blank(label)) label.remove_suffix(1);
  return label;
}

// Whether the record's operand keeps trailing blanks that change what the
// statement does: those of a text it prints or assigns (vxi trims every line
// at both ends; the compiler keeps them). Behind a variable, a number, a list
// of names or a command line for the shell they change nothing.
bool keeps_trailing_blanks(vx::Statement kind, std::string_view operand) {
  if (!ends_in_blank(operand)) return false;
  switch (kind) {
    case vx::Statement::kEcho:
      // Blanks at the end of a printed line are seen only on a coloured
      // background: ECHOLN is left alone. ECHO's blanks separate what it
      // prints from what follows on the row.
      // The separator at 1; "[" at 2 names a variable, "." at 1 prints a blank.
      return !(operand.size() > 1 && operand[1] == '[') && operand[0] != '.';
    case vx::Statement::kLet: {
      // LET [target] value: the value stands one character behind the "]".
      const std::size_t close = operand.find(']');
      if (close == std::string_view::npos) return false;
      const std::size_t value = close + 2;
      return !(value < operand.size() && operand[value] == '[');
    }
    default: return false;
  }
}

constexpr auto kAllKeywords = index_keywords(kStatements);

// The texts are views into the script's lines.
struct LabelSeen {
  int line = 0;
  std::string_view text;  // the label record's text: "%" and the label
};
using Labels = std::unordered_map<std::string_view, LabelSeen>;

// `text` is the label line: "%" and the label.
void note(Labels& labels, int line, std::string_view text) {
  auto [at, added] = labels.try_emplace(near_form(text.substr(1)));
  if (added) at->second = {line, text};
}

}  // namespace

void Checker::check_compiled() {
  Translation t;
  std::unordered_map<std::string_view, int> found;  // what the compiled label search finds
  Labels near_found, near_guarded, near_behind_end;
  struct Jump {
    int line;
    std::string_view label;  // as the compiled program seeks it (behind "%"), in its line
  };
  std::vector<Jump> jumps;
  // An IF whose condition record waits for the next record written.
  int pending = 0;
  std::size_t pending_from = 0, pending_to = 0;
  const auto resolve_pending = [&](int line) {
    if (pending == 0) return;
    // vxi's finding of an IF with nothing behind it names the line too.
    for (Finding& f : result_.findings)
      if (f.line == pending && f.code == code_of(Diagnostic::kNothingGuarded))
        f.message += " (line " + std::to_string(line) + ")";
    if (!has_finding(pending))
      add(pending, lines_[static_cast<std::size_t>(pending - 1)], pending_from, pending_to,
          Diagnostic::kConditionGuardsNextLine,
          "the IF guards no statement in a compiled program: its condition guards the statement of line " +
              std::to_string(line) + " instead");
    pending = 0;
  };
  bool ended = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string_view whole = lines_[i];
    const std::string_view text = trim_leading_blanks(whole);
    const auto offset = [&](std::string_view part) { return static_cast<std::size_t>(part.data() - whole.data()); };
    if (ended) {
      if (!text.empty() && text.front() == '%') note(near_behind_end, line, text);
      continue;
    }
    if (is_skipped_line(text)) continue;
    if (i < translated_.size()) {
      const KeptTranslation& kept = translated_[i];
      t.result = kept.result;
      t.kind = kept.kind;
      t.error = kept.error;
      t.operand = whole.substr(kept.operand_at, kept.operand_size);
      t.line = whole.substr(kept.line_at);
      // Only whether there are conditions counts here, not their texts.
      t.conditions.assign(kept.has_conditions ? 1 : 0, std::string_view());
    } else {
      translate_statement(text, t);
    }
    using Result = Translation::Result;
    const bool writes_record =
        !t.conditions.empty() || t.result == Result::kCodeRecord || t.result == Result::kLabelRecord;
    if (t.result == Result::kLabelRecord) {
      // A label record behind a condition record is part of it: the label
      // search never finds it.
      const std::string_view name = t.operand.substr(1);
      if (!t.conditions.empty() || pending != 0) {
        note(near_guarded, line, t.operand);
      } else if (!found.count(name)) {
        found.emplace(name, line);
        note(near_found, line, t.operand);
      }
    }
    if (writes_record) resolve_pending(line);
    if (!t.conditions.empty() && t.result == Result::kNothing) {
      pending = line;
      pending_from = offset(text);
      pending_to = whole.size();
    }
    switch (t.result) {
      case Result::kError: explain_refusal(line, whole, text, t.line, static_cast<int>(t.error)); break;
      case Result::kEnd: ended = true; break;
      case Result::kCodeRecord:
        if (t.kind == vx::Statement::kGoto) {
          if (!found.count(t.operand))
            jumps.push_back({line, t.operand});
        } else if (keeps_trailing_blanks(t.kind, t.operand) && !has_finding(line)) {
          const std::string_view kept = trim_blanks(whole);
          add(line, whole, offset(kept) + kept.size(), whole.size(), Diagnostic::kTrailingBlanksKept,
              "the compiled program prints or stores the blanks at the end of this line, which vxi drops; remove "
              "them, or write the blanks inside the text",
              "");
        }
        break;
      default: break;
    }
  }
  if (pending != 0 && !has_finding(pending))
    add(pending, lines_[static_cast<std::size_t>(pending - 1)], pending_from, pending_to,
        Diagnostic::kConditionGuardsNextLine,
        "the IF guards no statement in a compiled program, and no statement follows: its condition ends the "
        "program with the runtime error report");

  for (const Jump& jump : jumps) {
    if (found.count(jump.label)) continue;  // further down
    // What vxi does not find either is reported as vxi's.
    const std::string_view sought = near_form(jump.label);
    if (!labels_.count(sought) || has_finding(jump.line)) continue;
    const std::string_view whole = lines_[static_cast<std::size_t>(jump.line - 1)];
    // The label's bytes in its line (an empty one stands at the end).
    const std::size_t from =
        jump.label.empty() ? whole.size() : static_cast<std::size_t>(jump.label.data() - whole.data());
    const std::size_t to = from + jump.label.size();
    if (auto at = near_found.find(sought); at != near_found.end()) {
      add(jump.line, whole, from, to, Diagnostic::kLabelTrailingBlanks,
          "the compiled program does not find the label: line " + std::to_string(at->second.line) + " is " +
              quoted(at->second.text) + " and this GOTO seeks " + quoted("%" + std::string(jump.label)) +
              ", which match only with the trailing blanks dropped as vxi drops them");
    } else if (auto at = near_guarded.find(sought); at != near_guarded.end()) {
      add(jump.line, whole, from, to, Diagnostic::kLabelInCondition,
          "the compiled program does not find the label: " + quoted(at->second.text) + " of line " +
              std::to_string(at->second.line) + " stands behind an IF condition, whose record holds it");
    } else if (auto at = near_behind_end.find(sought); at != near_behind_end.end()) {
      add(jump.line, whole, from, to, Diagnostic::kLabelBehindEnd,
          "the compiled program does not find the label: " + quoted(at->second.text) + " of line " +
              std::to_string(at->second.line) + " stands behind END, where vxc stops compiling");
    }
  }
}

// A line vxc refuses that vxi's reading found no error on: what vxc asks for.
void Checker::explain_refusal(int line, std::string_view whole, std::string_view text, std::string_view statement,
                              int error) {
  if (has_error(line)) return;
  const auto offset = [&](std::string_view part) { return static_cast<std::size_t>(part.data() - whole.data()); };
  const std::size_t from = offset(statement), to = from + statement.size();
  // Blanks at the end, which vxc keeps and vxi drops, can make the difference.
  const std::string_view trimmed = trim_blanks(text);
  if (trimmed.size() < text.size() && translate_statement(trimmed).result != Translation::Result::kError) {
    add(line, whole, offset(trimmed) + trimmed.size(), whole.size(), Diagnostic::kRefusedByCompiler,
        "vxc refuses the statement because of the blanks at the end of the line, which it keeps and vxi drops; "
        "remove them",
        "");
    return;
  }
  const std::size_t k = find_keyword(kAllKeywords, statement);
  if (static_cast<StatementError>(error) == StatementError::kMissingValue && k < kStatements.size()) {
    const StatementInfo& row = kStatements[k];
    const std::string keyword(row.keyword);
    std::string message = "vxc refuses " + keyword + " without its operand";
    std::optional<std::string> fix;
    switch (row.kind) {
      case vx::Statement::kEchoLine:
        message += ": for an empty line write ECHOLN.";
        fix = "ECHOLN.";
        break;
      case vx::Statement::kEcho:
        message += ": for one blank write ECHO.";
        fix = "ECHO.";
        break;
      case vx::Statement::kClear:
        message += ": write CLS 0 to clear the screen in the colours in force";
        fix = "CLS 0";
        break;
      case vx::Statement::kLet: message += ": LET needs a value behind the name, or [name]"; break;
      default: message += ": " + keyword + " needs a number or [name]"; break;
    }
    add(line, whole, from, to, Diagnostic::kMissingOperand, std::move(message),
        fix && statement.size() == row.keyword.size() ? fix : std::nullopt);
    return;
  }
  if (statement.data() != text.data() && !statement.empty() && statement.front() == ' ') {
    add(line, whole, from, from + 1, Diagnostic::kRefusedByCompiler,
        "vxc reads the statement behind the condition from the character after the one separator: found " +
            quoted(statement) + "; leave one blank between the condition and the statement",
        "");
    return;
  }
  add(line, whole, from, std::max(to, from + 1), Diagnostic::kRefusedByCompiler,
      std::string("vxc refuses the statement (") +
          (static_cast<StatementError>(error) == StatementError::kUnknown ? "unknown error" : "syntax error") +
          "): it reads " + quoted(statement));
}

}  // namespace vx::check
