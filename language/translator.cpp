// Statement recognition and the checks of the compiler. A statement's
// operand is walked by its layout (language/operand_layout.h) as compiled
// programs take it apart, so that what the compiler accepts the runtime
// module can read; only where the limited scans stop and whether they fail
// decide, the fields they take are never used, and nothing is looked up or
// evaluated. The row's demand asks for what the walk does not.
#include "language/translator.h"

#include <algorithm>
#include <optional>

#include "language/operand_layout.h"

namespace vx {

namespace {

// Every keyword of the statement table, tested in its order on the line as
// written, letters a to z taken as A to Z; the first the line begins with
// decides (ECHOLNX is an ECHOLN, ENDING ends, REMARK is a comment).
constexpr auto kKeywordIndex = index_keywords(kStatements);

const StatementInfo* match_keyword(std::string_view text) {
  const std::size_t k = find_keyword(kKeywordIndex, text);
  return k < kStatements.size() ? &kStatements[k] : nullptr;
}

// Columns count from 1 at the first character of the text.
bool has_column(std::string_view text, int column) {
  return column >= 1 && static_cast<std::size_t>(column) <= text.size();
}
std::string_view from_column(std::string_view text, int column) {
  return has_column(text, column) ? text.substr(static_cast<std::size_t>(column - 1))
                                  : std::string_view();
}

using Check = std::optional<StatementError>;
constexpr Check kAccepted = std::nullopt;

// What the compiler keeps of the walk of an operand: where an IF's guarded
// statement begins, and whether its second operand was one the compiled
// program does not read (neither quoted nor a name).
struct CheckedOperand {
  std::size_t rest_index = 0;
  bool unread_second = false;

  void name(std::string_view, char) {}
  void literal(std::string_view, Literal, char) {}
  void dot() {}
  void nothing() {}
  void first_name(std::string_view) { unread_second = true; }
  void negated() {}
  void rest(std::size_t index) { rest_index = index; }
};

// The operand of `row` in `text` (the line from the keyword on) walked as
// the compiled program takes it apart; only whether its scans find their
// delimiters decides, the fields found are not used.
Check walk(const StatementInfo& row, std::string_view text, CheckedOperand& operand) {
  const char missing = walk_operand(row.layout, kCompiledDialect, text, row.operand_column - 1, operand);
  if (missing == kNoValue) return StatementError::kMissingValue;
  if (missing || operand.unread_second) return StatementError::kSyntax;
  return kAccepted;
}

// What the compiler asks beyond the walk.
Check check_demand(const StatementInfo& row, std::string_view text) {
  const int operand_column = row.operand_column;
  switch (row.demand) {
    case Demand::kNothing: return kAccepted;
    case Demand::kTextBehindKeyword:
      return has_column(text, static_cast<int>(row.keyword.size()) + 1) ? kAccepted
                                                                        : Check(StatementError::kMissingValue);
    case Demand::kBracketFirst:
      return has_column(text, operand_column) && text[static_cast<std::size_t>(operand_column - 1)] == '['
                 ? kAccepted
                 : Check(StatementError::kSyntax);
    case Demand::kOperand:
      return has_column(text, operand_column) ? kAccepted : Check(StatementError::kMissingValue);
  }
  return kAccepted;
}

// IF [a]=[b] rest, IF [a]='text' rest, IF NOT [a]=... rest. On success
// `condition` gets the operand up to the second operand's closing
// delimiter, and `rest_index` the index where the rest begins: exactly one
// character behind the condition is skipped, whatever it is.
Check take_condition(const StatementInfo& row, std::string_view text, std::string_view& condition,
                     std::size_t& rest_index) {
  CheckedOperand operand;
  if (Check error = walk(row, text, operand)) return error;
  const auto operand_start = static_cast<std::size_t>(row.operand_column - 1);
  condition = text.substr(operand_start, operand.rest_index - operand_start);
  rest_index = operand.rest_index + 1;
  return kAccepted;
}

// The checks of one statement whose keyword has been recognised.
Check check_shape(const StatementInfo& row, std::string_view text) {
  CheckedOperand operand;
  if (Check error = walk(row, text, operand)) return error;
  return check_demand(row, text);
}

void fail(Translation& translation, StatementError error) {
  translation.result = Translation::Result::kError;
  translation.error = error;
}

}  // namespace

std::string_view report_text(StatementError error) {
  switch (error) {
    case StatementError::kUnknown: return ": unknown error >>> ";
    case StatementError::kSyntax: return ": syntax error >>> ";
    case StatementError::kMissingValue: return ": missing value or syntax >>> ";
  }
  return {};
}

std::optional<KeptTranslation> keep_translation(const Translation& translation, std::string_view source_line) {
  if (source_line.size() > UINT32_MAX) return std::nullopt;
  const auto offset = [&](std::string_view part) {
    return part.data() ? static_cast<std::uint32_t>(part.data() - source_line.data()) : 0;
  };
  KeptTranslation kept;
  kept.result = translation.result;
  kept.kind = translation.kind;
  kept.error = translation.error;
  kept.has_conditions = !translation.conditions.empty();
  kept.operand_at = offset(translation.operand);
  kept.operand_size = static_cast<std::uint32_t>(translation.operand.size());
  kept.line_at = offset(translation.line);
  return kept;
}

bool is_skipped_line(std::string_view line) {
  return line.empty() || line.substr(0, 2) == "=>";
}

Translation translate_statement(std::string_view line) {
  Translation translation;
  translate_statement(line, translation);
  return translation;
}

void translate_statement(std::string_view line, Translation& translation) {
  translation.conditions.clear();
  translation.result = Translation::Result::kNothing;
  translation.kind = Statement::kStop;
  translation.operand = {};
  translation.error = StatementError::kUnknown;
  std::size_t start = 0;  // of the statement being recognised
  // Each pass recognises one statement; an IF condition sends the text
  // behind it round again as part of the same line. The passes look at
  // views of the line, so that a long line of conditions is not copied
  // once for each of them.
  for (;;) {
    const std::string_view text = line.substr(start);
    if (text.empty()) {  // nothing behind an IF condition
      translation.line = text;
      return;
    }
    const StatementInfo* row = match_keyword(text);
    if (row && row->role == Role::kCondition) {
      std::string_view condition;
      std::size_t rest_index = 0;
      if (Check error = take_condition(*row, text, condition, rest_index)) {
        translation.line = text;
        return fail(translation, *error);
      }
      translation.conditions.push_back(condition);
      start = std::min(line.size(), start + rest_index);
      continue;
    }
    translation.line = text;
    if (!row) return fail(translation, StatementError::kUnknown);
    if (Check error = check_shape(*row, text)) return fail(translation, *error);

    switch (row->role) {
      case Role::kEnd:
        if (row->kind != Statement::kEnd) break;  // HALT and EXIT write their records
        if (translation.conditions.empty()) {
          translation.result = Translation::Result::kEnd;
        } else {
          // END guarded by a condition ends the program only when the
          // condition holds: it becomes the end-of-program record and the
          // translation goes on (ending it would leave the condition record
          // in front of the end marker, a damaged program).
          translation.result = Translation::Result::kCodeRecord;
          translation.kind = Statement::kStop;
        }
        return;
      case Role::kComment: translation.result = Translation::Result::kNothing; return;
      case Role::kLabel:
        translation.result = Translation::Result::kLabelRecord;
        translation.operand = text;
        return;
      case Role::kAction:
      case Role::kCondition:
      case Role::kJump: break;
    }
    translation.result = Translation::Result::kCodeRecord;
    translation.kind = row->kind;
    const int column = row->operand_column;
    if (column > 0) translation.operand = from_column(text, column);
    return;
  }
}

}  // namespace vx
