// The pieces of batch-file text that the translation of `bat2vx --translate`
// takes apart without writing any script line: names, `%var%` expansion,
// `set /a` expressions with their folding, the words of `for` lists and
// `call` arguments. Pure: values in, values out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vx::batch {

/// A batch variable's name as the script knows it: ASCII letters lowered
/// (cmd finds names case-blind). Empty when the script cannot hold it: no
/// name, a "]" (it ends a bracketed name), a leading "@" (the translation's
/// own names begin so), or more than 64 characters. The names of the
/// script's built-in variables become "@v.ownname" and so on.
std::string script_name(std::string_view batch_name);

/// A label as the script writes it: the name lowered. Empty when it cannot
/// be one: no name, or a character outside printable ASCII, "%" or "@" (the
/// translation's own labels begin so).
std::string script_label(std::string_view batch_label);

/// The label name that a label line (":name rest") or a goto argument
/// ("name rest", ":name") gives: up to the first blank, tab, ",", ";" or "=".
std::string label_word(std::string_view text);

/// One piece of an expanded text: literal text, or the value of a script
/// variable at the moment the statement runs.
struct Piece {
  bool is_variable = false;
  std::string text;  // the text, or the script variable's name
  bool operator==(const Piece&) const = default;
};
using Pieces = std::vector<Piece>;

/// Appends `piece`, joining it to a literal before it.
void append_piece(Pieces& pieces, Piece piece);
/// True when every piece is literal; `text` gets them joined.
bool literal_text(const Pieces& pieces, std::string* text = nullptr);

/// What a text's references mean where it stands.
struct ExpandScope {
  /// Names the batch file sets somewhere (script names); any other name
  /// comes from the environment, which a script cannot read.
  const std::set<std::string>* assigned = nullptr;
  /// `%name%` read from a copy taken when the command line was read (the
  /// name's script name to the copy's variable), for names the same line
  /// changes.
  const std::map<std::string, std::string>* snapshots = nullptr;
  /// The for-variables in force: the letter to its value.
  std::map<char, Piece> for_variables;
  /// `!name!` is read when the statement runs (setlocal
  /// enabledelayedexpansion).
  bool delayed = false;
};

/// The translation's own variables for the arguments: %1 to %9 ("@a1"),
/// %~1 ("@u1", without its enclosing quotes) and %* ("@all").
std::string argument_variable(int index, bool unquoted = false);
inline constexpr const char* kAllArguments = "@all";

/// Expands a batch text as cmd does when it reads a line: `%%` gives "%",
/// `%name%` the variable's value, `%0`-`%9`, `%~1`, `%*` the arguments,
/// `%%x` a for-variable, a lone "%" is dropped; with delayed expansion
/// `!name!` too. Carets outside quotes take the next character literally
/// when `carets`. False with the reason when a reference has no faithful
/// translation (substrings, modifiers, variables of the environment).
bool expand(std::string_view text, const ExpandScope& scope, Pieces& out, std::string& reason,
            bool carets = true);

/// A `set /a` expression, parsed: numbers (decimal, 0x hex, 0 octal),
/// variables, unary minus, + - * / % and parentheses at cmd's precedence.
struct Expression {
  enum class Kind { kNumber, kVariable, kNegate, kAdd, kSubtract, kMultiply, kDivide, kModulo };
  Kind kind = Kind::kNumber;
  std::int32_t number = 0;
  std::string variable;  // script name
  std::unique_ptr<Expression> left, right;
};

/// One assignment of a `set /a` statement: `name=expr`, `name+=expr`, ...
/// (the compound forms already turned into `name=name+(expr)`).
struct Assignment {
  std::string variable;  // script name
  std::unique_ptr<Expression> value;
};

/// Parses the text behind `set /a` (quotes allowed around it or around an
/// assignment; assignments separated by ","). Variables may be written as
/// names or as `%name%`; for-variables as `%%x`. False with the reason for
/// what has no translation (bit operators, assignments inside expressions,
/// a value in it that is text).
bool parse_assignments(std::string_view text, const ExpandScope& scope, std::vector<Assignment>& out,
                       std::string& reason);

/// The value of an expression without variables, with cmd's 32-bit whole
/// numbers (division toward zero, the remainder with the dividend's sign);
/// nothing when it has a variable or divides by zero.
std::optional<std::int32_t> fold(const Expression& expression);

/// The text without blanks and tabs at both ends.
std::string_view trim_name(std::string_view text);

/// The words of a `for` list or of `call` arguments: split at blanks, tabs,
/// ",", ";" and "="; a word in double quotes keeps its blanks and quotes.
std::vector<std::string> split_words(std::string_view text);

/// A word without its enclosing double quotes (what %~1 gives).
std::string_view unquoted(std::string_view word);

}  // namespace vx::batch
