// The translation of one statement text into the records of a .coc file: the
// keyword tests in their fixed order, the shape checks with limited scans,
// IF conditions with the rest of the line translated again, and the three
// kinds of statement error. Pure: the result is a value that
// write_translation then hands to a CocWriter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "language/coc_format.h"
#include "language/statement_table.h"

namespace vx {

/// The kinds of statement error; the compiler reports and counts each.
enum class StatementError : std::uint8_t {
  kUnknown,       // no keyword test holds
  kSyntax,        // a scan failed, or a bracket or quote is not where it must be
  kMissingValue,  // an operand that must not be empty is empty
};

/// The report text that stands between the line number and the line.
std::string_view report_text(StatementError error);

/// What one statement text translates into.
struct Translation {
  enum class Result : std::uint8_t {
    kCodeRecord,   // `kind` with `operand` (not yet substituted)
    kLabelRecord,  // `operand` holds the label line
    kNothing,      // a comment, or nothing behind an IF condition
    kError,        // `error`; no record (conditions before it are written)
    kEnd,          // END: no record, the translation is over
  };
  /// The IF conditions taken off the front (columns 4 up to the closing
  /// delimiter each), written first, in this order.
  std::vector<std::string_view> conditions;
  Result result = Result::kNothing;
  Statement kind = Statement::kStop;
  std::string_view operand;
  StatementError error = StatementError::kUnknown;
  /// The statement text the result belongs to: the text given, or the
  /// remainder behind the last condition. Error reports show it.
  std::string_view line;
};

/// A line's translation as the script checker needs it once the compiler
/// has made it: its texts as byte offsets into the source line, so that it
/// outlives the reader's buffer. A line the line loop passes over is kept
/// as kNothing.
struct KeptTranslation {
  Translation::Result result = Translation::Result::kNothing;
  Statement kind = Statement::kStop;
  StatementError error = StatementError::kUnknown;
  bool has_conditions = false;
  std::uint32_t operand_at = 0, operand_size = 0;
  std::uint32_t line_at = 0;  // Translation::line runs from here to the line's end
};
static_assert(sizeof(KeptTranslation) == 16, "kept for every line: as small as it can be");

/// `translation` of `source_line` kept; nothing for a line of 4 GB or more.
std::optional<KeptTranslation> keep_translation(const Translation& translation, std::string_view source_line);

/// Translates a statement text (a source line without its leading blanks).
/// Never fails: malformed statements give kError. The texts of the result
/// are views into `line`.
Translation translate_statement(std::string_view line);
/// The same into `translation`, whose storage is reused: the line loop
/// translates every line into one Translation.
void translate_statement(std::string_view line, Translation& translation);

/// True for the lines the line loop passes over: empty, or an "=>" comment
/// (`line` without its leading blanks).
bool is_skipped_line(std::string_view line);

/// Writes what `translation` holds: its condition records, then its code or
/// label record. Writer failures propagate.
template <class Sink>
void write_translation(CocWriter<Sink>& writer, const Translation& translation) {
  for (std::string_view condition : translation.conditions)
    writer.write_condition_record(condition);
  switch (translation.result) {
    case Translation::Result::kCodeRecord:
      writer.write_code_record(translation.kind, translation.operand);
      break;
    case Translation::Result::kLabelRecord:
      writer.write_label_record(translation.operand);
      break;
    case Translation::Result::kNothing:
    case Translation::Result::kError:
    case Translation::Result::kEnd:
      break;
  }
}

/// One pass of the line loop over a source line: its leading blanks
/// removed, a blank line or "=>" comment passed over (kNothing, nothing
/// written), any other line translated and written. `current_line` becomes
/// the text that reports show (behind the last IF condition), before
/// anything is written; like the texts of the result it is a view into
/// `source_line`. The result goes into `translation`, which is returned.
/// Writer failures propagate.
template <class Sink>
const Translation& compile_line(CocWriter<Sink>& writer, std::string_view source_line,
                                std::string_view& current_line, Translation& translation) {
  current_line = trim_leading_blanks(source_line);
  if (is_skipped_line(current_line)) {
    translation.conditions.clear();
    translation.result = Translation::Result::kNothing;
    translation.line = current_line;
    return translation;
  }
  translate_statement(current_line, translation);
  current_line = translation.line;
  write_translation(writer, translation);
  return translation;
}

/// The same with a result of its own.
template <class Sink>
Translation compile_line(CocWriter<Sink>& writer, std::string_view source_line,
                         std::string_view& current_line) {
  Translation translation;
  compile_line(writer, source_line, current_line, translation);
  return translation;
}

}  // namespace vx
