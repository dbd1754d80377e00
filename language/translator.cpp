// Statement recognition and the shape checks of the compiler. Only the
// positions the limited scans leave behind and their failure flags decide;
// the fields they take are never used, and nothing is looked up or evaluated.
#include "language/translator.h"

#include <algorithm>
#include <optional>

#include "core/field_scanner.h"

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
bool column_is(std::string_view text, int column, char c) {
  return has_column(text, column) && text[static_cast<std::size_t>(column - 1)] == c;
}
std::string_view from_column(std::string_view text, int column) {
  return has_column(text, column) ? text.substr(static_cast<std::size_t>(column - 1))
                                  : std::string_view();
}

// A limited scan from `position` for `delimiter`; false when it failed.
bool scan(std::string_view text, int& position, char delimiter) {
  bool failed = false;
  scan_field_limited_view(text, position, delimiter, failed);
  return !failed;
}

// The check of an argument that may be a variable: when its column holds
// "[", the "]" must follow within the scan's reach.
bool variable_closes(std::string_view text, int column) {
  if (!column_is(text, column, '[')) return true;
  int position = column + 1;
  return scan(text, position, ']');
}

using Check = std::optional<StatementError>;
constexpr Check kAccepted = std::nullopt;

// DEC [a],[b],[d]: after each "]" a "," means that another name follows,
// whose "[" is taken to stand right behind the ",".
Check check_declaration_list(std::string_view text, int argument_column) {
  int position = argument_column + 1;
  for (;;) {
    if (!scan(text, position, ']')) return StatementError::kSyntax;
    position += 2;
    if (!column_is(text, position - 2, ',')) return kAccepted;
  }
}

// LET [a]=[b] or LET [a]=text; the sign between them is not examined.
Check check_assignment(std::string_view text, int argument_column) {
  int position = argument_column + 1;
  if (!scan(text, position, ']')) return StatementError::kSyntax;
  position += 2;
  if (column_is(text, position - 1, '['))
    return scan(text, position, ']') ? kAccepted : Check(StatementError::kSyntax);
  if (!has_column(text, position - 1)) return StatementError::kMissingValue;
  return kAccepted;
}

// CALCVAR [x]=[a]+'1'...: the target, one sign, then operands each one
// column behind the last; the operator characters are not examined. The
// loop runs while the last scan stopped short of the end of the text, so
// two or more characters behind the last operand ask for another one.
Check check_expression(std::string_view text, int argument_column) {
  int position = argument_column + 1;
  if (!scan(text, position, ']')) return StatementError::kSyntax;
  position += 2;
  // Whether the first operand opens with "[" is not tested.
  if (!scan(text, position, column_is(text, position - 1, '\'') ? '\'' : ']'))
    return StatementError::kSyntax;
  do {
    position += 2;
    if (!scan(text, position, column_is(text, position - 1, '[') ? ']' : '\''))
      return StatementError::kSyntax;
  } while (static_cast<std::size_t>(position) < text.size());
  return kAccepted;
}

// IF [a]=[b] rest, IF [a]='text' rest, IF NOT [a]=... rest. On success
// `condition` gets the columns from 4 up to the second operand's closing
// delimiter, and `rest_column` the column where the rest begins.
Check take_condition(std::string_view text, std::string_view& condition, int& rest_column) {
  constexpr int kConditionColumn = 4;
  int position = kConditionColumn + 1;
  if (begins_with_keyword(from_column(text, kConditionColumn), "NOT")) position = kConditionColumn + 5;
  if (!scan(text, position, ']')) return StatementError::kSyntax;
  position += 2;
  // The sign between the operands is not examined.
  char close;
  if (column_is(text, position - 1, '\''))
    close = '\'';
  else if (column_is(text, position - 1, '['))
    close = ']';
  else
    return StatementError::kSyntax;
  if (!scan(text, position, close)) return StatementError::kSyntax;
  // The closing delimiter stands at position - 1.
  condition = text.substr(kConditionColumn - 1, static_cast<std::size_t>(position - kConditionColumn));
  // Exactly one character behind the condition is skipped, whatever it is.
  rest_column = position + 1;
  return kAccepted;
}

// The checks of one statement whose keyword has been recognised.
Check check_shape(const StatementInfo& row, std::string_view text) {
  const int keyword_length = static_cast<int>(row.keyword.size());
  const int argument_column = keyword_length + 2;
  switch (row.shape) {
    case Shape::kPrint:
      if (!variable_closes(text, argument_column)) return StatementError::kSyntax;
      if (from_column(text, keyword_length + 1).empty()) return StatementError::kMissingValue;
      return kAccepted;
    case Shape::kInput:
      if (!column_is(text, argument_column, '[')) return StatementError::kSyntax;
      return variable_closes(text, argument_column) ? kAccepted : Check(StatementError::kSyntax);
    case Shape::kDeclarationList: return check_declaration_list(text, argument_column);
    case Shape::kOptionalVariable:
      return variable_closes(text, argument_column) ? kAccepted : Check(StatementError::kSyntax);
    case Shape::kNumber:
      if (column_is(text, argument_column, '['))
        return variable_closes(text, argument_column) ? kAccepted : Check(StatementError::kSyntax);
      return has_column(text, argument_column) ? kAccepted : Check(StatementError::kMissingValue);
    case Shape::kAssignment: return check_assignment(text, argument_column);
    case Shape::kExpression: return check_expression(text, argument_column);
    case Shape::kCondition:  // taken apart by take_condition
    case Shape::kFree:
    case Shape::kEnd:
    case Shape::kLabel:
    case Shape::kComment: return kAccepted;
  }
  return kAccepted;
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
    if (row && row->shape == Shape::kCondition) {
      std::string_view condition;
      int rest_column = 0;
      if (Check error = take_condition(text, condition, rest_column)) {
        translation.line = text;
        return fail(translation, *error);
      }
      translation.conditions.push_back(condition);
      start = std::min(line.size(), start + static_cast<std::size_t>(rest_column - 1));
      continue;
    }
    translation.line = text;
    if (!row) return fail(translation, StatementError::kUnknown);
    if (Check error = check_shape(*row, text)) return fail(translation, *error);

    switch (row->shape) {
      case Shape::kEnd:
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
        break;
      case Shape::kComment: translation.result = Translation::Result::kNothing; break;
      case Shape::kLabel:
        translation.result = Translation::Result::kLabelRecord;
        translation.operand = text;
        break;
      default: {
        translation.result = Translation::Result::kCodeRecord;
        translation.kind = row->kind;
        const int column = row->operand_column;
        if (column > 0) translation.operand = from_column(text, column);
        break;
      }
    }
    return;
  }
}

}  // namespace vx
