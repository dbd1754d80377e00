// The operand layouts of the statement table, walked once for everyone: the
// statement engine decodes what the walk finds into the form it runs, the
// compiler checks a statement by whether the walk's scans find their
// delimiters. Positions are fixed: position 1 is the statement's operand
// column (text[base] in the text walked), so ECHOLN reads "[" at 2 and its
// name from 3, TEXT its "[" at 1 and its name from 2. Where each operand
// stands depends on the text alone, never on the variables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/field_scanner.h"
#include "language/statement_table.h"

namespace vx {

/// Where the interpreter and compiled programs read a statement differently.
struct Dialect {
  /// Scans give up at position 255 and a missing delimiter makes the
  /// statement malformed (compiled programs); otherwise a missing delimiter
  /// is a Failure (the interpreter's open-ended scan).
  bool limited_scan;
  /// TEXT, BACK, XCUR and YCUR take their number from the separator on
  /// (the interpreter: TEXT=4 reads "=4"), not from behind it.
  bool number_from_separator;
  /// LET with nothing behind the separator is malformed, not a no-op.
  bool let_needs_value;
  /// IF reads a second operand that is neither quoted nor "[" as a name;
  /// otherwise such an operand is not read and the first name is compared.
  bool if_reads_any_second_name;
  /// The guarded statement of IF starts one character behind the second
  /// operand (a separator), not right behind it.
  bool if_skips_separator;
};

inline constexpr Dialect kInterpreterDialect{
    .limited_scan = false,
    .number_from_separator = true,
    .let_needs_value = false,
    .if_reads_any_second_name = true,
    .if_skips_separator = true,
};
inline constexpr Dialect kCompiledDialect{
    .limited_scan = true,
    .number_from_separator = false,
    .let_needs_value = true,
    .if_reads_any_second_name = false,
    .if_skips_separator = false,
};

/// What a literal operand is to its statement.
enum class Literal : std::uint8_t {
  kText,        // printed, stored, joined or run
  kNumber,      // counted: PAUSE, CLS, TEXT, ..., CALCVAR's operands
  kComparison,  // IF's quoted text, compared as text or as a whole number
};

/// The mark of a walk that failed without a delimiter missing: LET with
/// nothing behind its separator where it needs a value.
inline constexpr char kNoValue = '\x01';

/// Walks `text` by `layout` and hands what it finds to `sink`, in order:
///   sink.name(name, mark)           a variable operand (mark: CALCVAR's and
///                                   LINKVAR's operator in front of it, else 0)
///   sink.literal(text, kind, mark)  a literal operand
///   sink.dot()                      ECHO. and ECHOLN.
///   sink.nothing()                  LET with nothing behind the separator
///   sink.first_name(name)           a compiled IF's second operand that is
///                                   not read: the first name stands in
///   sink.negated()                  IF NOT
///   sink.rest(index)                IF's guarded statement, GOTO's label:
///                                   text[index] on
/// The texts handed over are views into `text` (a literal behind the end of
/// the text is a view without a place). Returns 0, or the delimiter a scan did
/// not find (kNoValue: see there): what was handed over until then stands.
template <class Sink>
char walk_operand(Layout layout, const Dialect& dialect, std::string_view text, int base, Sink& sink);

namespace layout_detail {

constexpr int kNone = -1;  // "no character at that position"

// kLimited: dialect.limited_scan, fixed for the walk, so that each walk
// holds only its own scan.
template <class Sink, bool kLimited>
class Walk {
 public:
  Walk(const Dialect& dialect, std::string_view text, int base, Sink& sink)
      : dialect_(dialect), text_(text), base_(base), sink_(sink) {}

  char run(Layout layout) {
    switch (layout) {
      case Layout::kNone: return 0;
      case Layout::kPrintable: return printable();
      case Layout::kName: {
        int position = 2;
        return name(position);
      }
      case Layout::kNameList: return name_list();
      case Layout::kNumber: return number_operand(1);
      case Layout::kSetting: return number_operand(dialect_.number_from_separator ? 0 : 1);
      case Layout::kCommand: return command();
      case Layout::kComparison: return comparison();
      case Layout::kAssignment: return assignment();
      case Layout::kCalculation: return calculation(Literal::kNumber);
      case Layout::kJoining: return calculation(Literal::kText);
      case Layout::kLabelName: sink_.rest(index_of(1)); return 0;
    }
    return 0;
  }

 private:
  int at(int p) const {
    const long i = static_cast<long>(base_) + p - 1;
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

  // The field from `position` up to `delimiter`; the position moves behind
  // it. False when the delimiter does not come (missing_ says which).
  bool scan(int& position, char delimiter, std::string_view& field) {
    int text_position = base_ + position;
    if constexpr (kLimited) {
      bool failed = false;
      field = scan_field_limited_view(text_, text_position, delimiter, failed);
      if (failed) return missing(delimiter);
    } else {
      // The open-ended form (scan_field_view), its failure reported here.
      const std::size_t start = text_position < 1 ? 0 : static_cast<std::size_t>(text_position - 1);
      const std::size_t found = start < text_.size() ? text_.find(delimiter, start) : std::string_view::npos;
      if (found == std::string_view::npos) return missing(delimiter);
      field = text_.substr(start, found - start);
      text_position = static_cast<int>(found) + 2;
    }
    position = text_position - base_;
    return true;
  }
  bool missing(char delimiter) {
    missing_ = delimiter;
    return false;
  }

  // A name up to "]" from `position`.
  char name(int& position, char mark = 0) {
    std::string_view field;
    if (!scan(position, ']', field)) return missing_;
    sink_.name(field, mark);
    return 0;
  }

  // ECHOLN / ECHO: "[" at 2: a name; "." at 1: the dot form; else the text
  // from 2.
  char printable() {
    if (at(2) == '[') {
      int position = 3;
      return name(position);
    }
    if (at(1) == '.') sink_.dot();
    else sink_.literal(from(2), Literal::kText, 0);
    return 0;
  }

  // DEC [a],[b],...: each name starts two characters behind the comma.
  char name_list() {
    int position = 2;
    do {
      if (name(position)) return missing_;
      position += 2;
    } while (at(position - 2) == ',');
    return 0;
  }

  // "[" at 1 names a variable, else the number text from `literal_from`.
  char number_operand(int literal_from) {
    if (at(1) == '[') {
      int position = 2;
      return name(position);
    }
    sink_.literal(from(literal_from), Literal::kNumber, 0);
    return 0;
  }

  // SHELL [name] | SHELL command line
  char command() {
    if (at(1) == '[') {
      int position = 2;
      return name(position);
    }
    sink_.literal(from(1), Literal::kText, 0);
    return 0;
  }

  // IF [name] 'text' ... | IF [name] [other] ... | IF NOT ...
  char comparison() {
    int position = 2;
    if (begins_with_keyword(from(1), "NOT")) {
      sink_.negated();
      position = 6;
    }
    std::string_view first;
    if (!scan(position, ']', first)) return missing_;
    sink_.name(first, 0);
    position += 2;
    const int opening = at(position - 1);
    if (opening == '\'') {
      std::string_view literal;
      if (!scan(position, '\'', literal)) return missing_;
      sink_.literal(literal, Literal::kComparison, 0);
    } else if (opening == '[' || dialect_.if_reads_any_second_name) {
      if (name(position)) return missing_;
    } else {
      sink_.first_name(first);
    }
    if (dialect_.if_skips_separator) ++position;
    sink_.rest(index_of(position));
    return 0;
  }

  // LET [target] [source] | LET [target] text
  char assignment() {
    int position = 2;
    if (name(position)) return missing_;
    position += 2;
    const int first = at(position - 1);
    if (first == '[') return name(position);
    if (first == kNone) {
      if (dialect_.let_needs_value) return kNoValue;
      sink_.nothing();
    } else {
      sink_.literal(from(position - 1), Literal::kText, 0);
    }
    return 0;
  }

  // CALCVAR and LINKVAR [target] operand mark operand ...: the first operand
  // is quoted when it opens with "'", a later one when it does not open with
  // "["; the loop ends when the position reaches the length.
  char calculation(Literal quoted_kind) {
    int position = 2;
    if (name(position)) return missing_;
    position += 2;
    if (operand(position, at(position - 1) == '\'', quoted_kind, 0)) return missing_;
    do {
      position += 2;
      const char mark = static_cast<char>(at(position - 2));
      if (operand(position, at(position - 1) != '[', quoted_kind, mark)) return missing_;
    } while (position < length());
    return 0;
  }
  // An operand at `position` (its first character behind the opening mark):
  // a quoted text up to "'", else a name up to "]".
  char operand(int& position, bool quoted, Literal quoted_kind, char mark) {
    if (!quoted) return name(position, mark);
    std::string_view literal;
    if (!scan(position, '\'', literal)) return missing_;
    sink_.literal(literal, quoted_kind, mark);
    return 0;
  }

  const Dialect& dialect_;
  std::string_view text_;
  int base_;
  Sink& sink_;
  char missing_ = 0;
};

}  // namespace layout_detail

template <class Sink>
char walk_operand(Layout layout, const Dialect& dialect, std::string_view text, int base, Sink& sink) {
  if (dialect.limited_scan) return layout_detail::Walk<Sink, true>(dialect, text, base, sink).run(layout);
  return layout_detail::Walk<Sink, false>(dialect, text, base, sink).run(layout);
}

}  // namespace vx
