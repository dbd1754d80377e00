// The script checker, statement by statement: each is taken apart as vxi
// reads it (positions from its keyword, operands up to their delimiters),
// and what breaks its form, what the run will refuse and what is very
// likely not meant is reported in the statement's own terms.
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "language/script_check_internal.h"

namespace vx::check {

namespace {

// Holds the rows of kStatements that vxi runs. A keyword that only vxc knows is not found here and
// ends in unknown_statement. A hit is still an index into the whole of kStatements, and a miss is
// kStatements.size().
constexpr auto kInterpreted = index_keywords(kStatements, [](const StatementInfo& row) { return row.interpreted; });

// Letters and digits of ASCII only. The '\0' that Statement::at gives outside the text is no word
// character, so callers may ask one position past the end.
bool is_word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The candidates for "did you mean", built on the first call and kept. Keywords of one character
// are left out, as they are no suggestion for a misspelt word.
const std::vector<std::string_view>& keyword_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const StatementInfo& row : kStatements)
      if (row.keyword.size() > 1) list.emplace_back(row.keyword);
    return list;
  }();
  return names;
}

// These names need no DEC. The comparison counts letter case, so [OwnName] is an ordinary name
// that has to be declared.
bool is_builtin(std::string_view name) { return name == "ownname" || name == "cmdln" || name == "csrlin"; }

// The end of the word (up to a blank) that starts at `position`.
int word_end(const Statement& s, int position) {
  // A start beyond the text comes back unchanged, which makes an empty word. Callers that mark the
  // word therefore widen the mark with std::max to one character.
  int end = position;
  while (end <= s.size() && s.at(end) != ' ') ++end;
  return end;
}

// A number without its leading blank, as a script writes it: " 40" as 40.
std::string written_number(float x) {
  std::string text = number_text(x);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

// Picks the row by keyword and hands the statement to the method for its form. condition() calls
// back in here with the statement behind an IF, so every method must count positions from the
// start of `s.text`, not from the start of the line.
void Checker::check_statement(const Statement& s) {
  const std::size_t k = find_keyword(kInterpreted, s.text);
  if (k == kStatements.size()) return unknown_statement(s);
  const StatementInfo& row = kStatements[k];
  // This has to come before the switch: the methods below take the character behind the keyword
  // for the separator and would read the operand one character too late.
  if (run_together(s, row)) return;
  switch (row.kind) {
    case vx::Statement::kEchoLine:
    case vx::Statement::kEcho: return print(s, row);
    case vx::Statement::kInput: return input(s);
    case vx::Statement::kDeclare: return declaration(s);
    case vx::Statement::kPause:
    case vx::Statement::kShell: return optional_variable(s, row);
    case vx::Statement::kClear:
    case vx::Statement::kText:
    case vx::Statement::kBack:
    case vx::Statement::kColumn:
    case vx::Statement::kRow: return screen_number(s, row);
    case vx::Statement::kIf: return condition(s);
    case vx::Statement::kLet: return assignment(s);
    case vx::Statement::kCalc:
    case vx::Statement::kLink: return expression(s, row);
    case vx::Statement::kGoto: return jump(s);
    case vx::Statement::kLabel: return label_line(s);
    case vx::Statement::kHalt:
    case vx::Statement::kBeep:
    case vx::Statement::kStop:
    case vx::Statement::kEnd:
    case vx::Statement::kRemark: return;
  }
}

// ECHOLINE, GOTOO x, TEXT4: a letter or digit right behind the keyword is
// taken as the separator, and the operand starts behind it.
bool Checker::run_together(const Statement& s, const StatementInfo& row) {
  // These kinds have no separator that could be mistaken. In "%top" the letter behind "%" is
  // already the label's first character, not a run-together word.
  switch (row.kind) {
    case vx::Statement::kRemark:
    case vx::Statement::kLabel:
    case vx::Statement::kEnd:
    case vx::Statement::kHalt:
    case vx::Statement::kStop: return false;
    default: break;
  }
  const int length = static_cast<int>(row.keyword.size());
  // ECHOLINE matches ECHO, whose length is 4. Position 5 is "L", which becomes the separator, and
  // the text printed starts at position 6: "INE".
  if (!is_word_character(s.at(length + 1))) return false;
  const int end = word_end(s, 1);
  const std::string_view word = s.span(1, end);
  const std::string keyword(row.keyword);
  std::optional<std::string> meant = nearest(word, keyword_names());
  std::string message = "expected a blank behind the keyword " + keyword + ": found " + quoted(word) +
                        ", which reads as " + keyword + " and the separator " + quoted(s.span(length + 1, length + 2));
  // The label starts at position 6 whatever stands at 5: "GOTOO x" seeks the label " x", with its
  // blank.
  if (row.kind == vx::Statement::kGoto) message += ", so GOTO seeks the label " + quoted("%" + std::string(s.from(6)));
  if (row.kind == vx::Statement::kEcho || row.kind == vx::Statement::kEchoLine)
    message += ", so " + keyword + " prints " + quoted(s.from(length + 2));
  // The nearest keyword can be the one already matched. Then there is no question to ask, but it
  // still serves as the replacement.
  if (meant && *meant != keyword) message += "; did you mean " + *meant + "?";
  // Without a near keyword the word is split behind the matched one, so the character lost as
  // separator returns to the operand: ECHOhello becomes "ECHO hello".
  if (!meant) meant = keyword + " " + std::string(word.substr(row.keyword.size()));
  add(s, 1, end, Diagnostic::kRunTogether, std::move(message), meant);
  return true;
}

// Goes from the special cases to the general one and reports one finding. The test for an empty
// text must stay first, because the later ones call front(), which is undefined on an empty view.
void Checker::unknown_statement(const Statement& s) {
  if (s.text.empty()) {  // blanks only: vxi trims them and reports the empty statement
    // An empty statement text has no position to mark, so this finding is given in bytes of the
    // whole line. The empty replacement removes the blanks.
    add(s.line, s.whole, 0, s.whole.size(), Diagnostic::kBlankLine,
        "expected an empty line or a statement: found a line of blanks only, which vxi reports as an unmatched "
        "line",
        "");
    return;
  }
  if (begins_with_keyword(s.text, "BEEP")) {
    add(s, 1, 5, Diagnostic::kBeepOnlyCompiled,
        "BEEP sounds in a compiled program only: vxi does not know it and reports the line as unmatched");
    return;
  }
  if (s.text.starts_with("=>")) {
    add(s, 1, 3, Diagnostic::kArrowComment,
        "expected a statement: found a \"=>\" comment, which vxc passes over but vxi reports as an unmatched "
        "line; write REM",
        "REM");
    return;
  }
  // Only a keyword behind the tabs makes the indentation the mistake. Otherwise the line falls
  // through and is reported as an unknown word like any other.
  if (s.text.front() == '\t') {
    std::size_t tabs = s.text.find_first_not_of("\t ");
    if (tabs != std::string_view::npos && find_keyword(kInterpreted, s.text.substr(tabs)) != kStatements.size()) {
      // `tabs` counts the tabs and the blanks mixed with them. The replacement has one blank for
      // each, so the keyword keeps its character position in the line.
      add(s, 1, static_cast<int>(tabs) + 1, Diagnostic::kUnknownStatement,
          "expected the keyword at the start of the line: found a tab in front of it, and only blanks may stand "
          "there",
          std::string(tabs, ' '));
      return;
    }
  }
  int end = 1;
  while (end <= s.size() && is_word_character(s.at(end))) ++end;
  if (end == 1) end = word_end(s, 1);
  const std::string_view word = s.span(1, end);
  const std::optional<std::string> meant = nearest(word, keyword_names());
  std::string message = "expected a statement keyword such as ECHOLN, DEC or IF: found " + quoted(word);
  if (meant) message += "; did you mean " + *meant + "?";
  add(s, 1, end, Diagnostic::kUnknownStatement, std::move(message), meant);
}

// Reads a variable that a statement uses; a DEC reads its names itself. A caller that gets 0 must
// stop, because the finding is made and no position behind the name is known. In "LET [a] x" the
// bracket opens at 5, the name is "a" and 7 is returned.
int Checker::variable(const Statement& s, int open) {
  const int close = s.find(open + 1, ']');
  if (close == 0) {
    add(s, open, s.size() + 1, Diagnostic::kMissingBracket,
        "expected \"]\" behind the variable name: found " + quoted(s.from(open)) + " up to the end of the line");
    return 0;
  }
  // This finding does not end the reading: the name is still looked up and its bracket returned,
  // so what stands behind is checked too. A bracket at 253 itself passes. The count is from the
  // statement's first character, not the line's.
  if (close > 253) {
    add(s, close, close + 1, Diagnostic::kBeyondColumn253,
        "expected \"]\" by column 253: vxc reads an operand no further, and this one closes at column " +
            std::to_string(close));
  }
  use_variable(s, open + 1, s.span(open + 1, close));
  return close;
}

// The symbol is recorded before the name is judged, so an undeclared name also turns up among the
// references. Only whether some DEC declares the name is asked here, not whether that DEC stands
// above this line.
void Checker::use_variable(const Statement& s, int from, std::string_view name) {
  symbol(ScriptSymbol::Kind::kVariable, s, from, name, false);
  if (is_builtin(name) || declared_.count(name) || intended_.count(name)) return;
  // The same name is often misspelt on many lines: its nearest name once.
  auto [known, added] = nearest_declared_.try_emplace(name);
  // An empty result is remembered as well, so a name with nothing near it is searched for only
  // once. The map's keys are views and rely on the script's lines staying in place.
  if (added) known->second = nearest(name, sorted_declared_names());
  const std::optional<std::string>& meant = known->second;
  std::string message = "expected a declared variable: no DEC declares " +
                        (name.size() > 40 ? quoted(name) : "[" + std::string(name) + "]");
  if (meant) message += "; did you mean [" + *meant + "]?";
  add(s, from, from + static_cast<int>(name.size()), Diagnostic::kUndeclared, std::move(message), meant);
}

// `what()` says what the statement takes; it is asked only for a finding.
template <class What>
void Checker::ignored_text(const Statement& s, int from, What what) {
  // `from` may lie one past the end, where the rest is empty. Blanks alone are no finding.
  // Otherwise the mark runs to the end of the statement, while the message quotes the text without
  // its outer blanks.
  const std::string_view rest = s.from(from);
  if (trim_blanks(rest).empty()) return;
  add(s, from, s.size() + 1, Diagnostic::kIgnoredText,
      std::string(what()) + ": the text behind it, " + quoted(trim_blanks(rest)) + ", is ignored");
}

// With the keyword's length n, the separator is at n+1 and the operand at n+2. The bracket at n+2
// is tested before the dot at n+1, so "ECHO.[a]" counts as a variable. What is neither is text,
// printed as it stands.
void Checker::print(const Statement& s, const StatementInfo& row) {
  const int length = static_cast<int>(row.keyword.size());
  const std::string keyword(row.keyword);
  if (s.at(length + 2) == '[') {
    // ECHOLN [1] Doom: meant as text, and it prints nothing at all.
    const int close = s.find(length + 3, ']');
    const std::string_view name = close ? s.span(length + 3, close) : std::string_view();
    // In "ECHOLN [1] Doom" the bracket opens at 8, the name is "1" and text follows the one that
    // closes at 10. This gives one finding for the line in place of two, an undeclared variable
    // and an ignored text. An undeclared name with nothing behind it goes the usual way through
    // variable().
    if (close && !trim_blanks(s.from(close + 1)).empty() && !declared_.count(name) && !is_builtin(name) &&
        !intended_.count(name)) {
      // This path does not go through use_variable, so the reference has to be recorded here.
      symbol(ScriptSymbol::Kind::kVariable, s, length + 3, name, false);
      add(s, length + 2, s.size() + 1, Diagnostic::kIgnoredText,
          keyword + " takes [" + std::string(name) +
              "] as a variable, which no DEC declares: the line prints nothing, and " +
              quoted(trim_blanks(s.from(close + 1))) + " behind it is ignored");
      return;
    }
    if (const int end = variable(s, length + 2))
      ignored_text(s, end + 1,
                   [&] { return keyword + " prints only the value of " + std::string(s.span(length + 2, end + 1)); });
    return;
  }
  if (s.at(length + 1) == '.') {
    ignored_text(s, length + 2, [&] {
      return keyword + (row.kind == vx::Statement::kEchoLine ? ". prints an empty line" : ". prints one blank");
    });
    return;
  }
  // A declared variable written into the text is printed as written. A text
  // with several names in brackets lists them (a usage line): meant so.
  const std::string_view literal = s.from(length + 2);
  if (std::count(literal.begin(), literal.end(), '[') > 1) return;
  for (std::size_t open = literal.find('['); open != std::string_view::npos; open = literal.find('[', open + 1)) {
    const std::size_t close = literal.find(']', open);
    if (close == std::string_view::npos) break;
    const std::string_view name = literal.substr(open + 1, close - open - 1);
    if (!declared_.count(name) && !is_builtin(name)) continue;
    // Index 0 of `literal` is position length + 2. In "ECHO Hi [a]" the literal "Hi [a]" starts at
    // 6 and has its bracket at index 3, which gives position 9.
    const int from = length + 2 + static_cast<int>(open);
    add(s, from, from + static_cast<int>(close - open) + 1, Diagnostic::kTextNotReplaced,
        keyword + " prints its text as written: [" + std::string(name) +
            "] is printed as it stands, not as its value; a variable is printed on its own, " + keyword + " [" +
            std::string(name) + "]");
    return;
  }
}

// INPUT has five letters, so its separator is at 6 and its operand at 7.
void Checker::input(const Statement& s) {
  if (s.at(7) != '[') {
    const int end = word_end(s, 7);
    const std::string_view word = s.span(7, end);
    std::optional<std::string> fix;
    // Brackets are offered only around a plain word: "INPUT name" gets "[name]", while "INPUT a,b"
    // gets the message without a replacement.
    if (!word.empty() && std::all_of(word.begin(), word.end(), is_word_character)) fix = "[" + std::string(word) + "]";
    // When nothing follows the keyword, word_end returns 7 and the mark would be empty; the 8
    // keeps it one character wide.
    add(s, 7, std::max(end, 8), Diagnostic::kInputForm,
        "INPUT needs [name], the variable that gets the typed line: found " +
            (word.empty() ? std::string("nothing") : quoted(s.from(7))),
        fix);
    return;
  }
  const int close = variable(s, 7);
  if (close)
    ignored_text(s, close + 1, [&] { return "INPUT reads into " + std::string(s.span(7, close + 1)) + " only"; });
}

// Walks the list name by name. For "DEC [a],[b]" the first bracket opens at 5 and closes at 7, the
// comma is at 8 and the next bracket at 9. The walk goes on only behind a comma, and every other
// outcome returns.
void Checker::declaration(const Statement& s) {
  if (s.at(5) != '[') {
    const int end = word_end(s, 5);
    const std::string_view word = s.span(5, end);
    std::optional<std::string> fix;
    if (!word.empty() && std::all_of(word.begin(), word.end(), is_word_character)) fix = "[" + std::string(word) + "]";
    add(s, 5, std::max(end, 6), Diagnostic::kDeclarationForm,
        "DEC needs [name],[name],...: found " + (word.empty() ? std::string("nothing") : quoted(s.from(5))), fix);
    return;
  }
  for (int open = 5;;) {
    // The bracket is sought here and not through variable(), which would record the name as a use
    // and ask whether it is declared.
    const int close = s.find(open + 1, ']');
    if (close == 0) {
      add(s, open, s.size() + 1, Diagnostic::kMissingBracket,
          "expected \"]\" behind the variable name: found " + quoted(s.from(open)) + " up to the end of the line");
      return;
    }
    const std::string_view name = s.span(open + 1, close);
    symbol(ScriptSymbol::Kind::kVariable, s, open + 1, name, true);
    // Counts over the whole script, across calls, so statements must come in line order. Repeated
    // and built-in names count too, since each of them takes a slot.
    ++declarations_seen_;
    const std::string_view key = name;
    // Compares with == so that only the 498th is reported, whose message speaks for all later
    // ones. This test stands before the others and wins when the 498th is also a repeated name.
    if (declarations_seen_ == 498) {
      add(s, open, close + 1, Diagnostic::kTooManyVariables,
          "expected at most 497 declarations: this is the 498th, and the variable table has no slot left, so [" +
              std::string(key) + "] and every later declaration is lost");
    } else if (is_builtin(name)) {
      add(s, open + 1, close, Diagnostic::kDeclaredTwice,
          "[" + std::string(key) +
              "] is a built-in variable: this DEC takes another slot of that name, which no statement ever finds");
    } else if (auto first = first_declared_.find(key); first != first_declared_.end() && first->second != s.line) {
      add(s, open + 1, close, Diagnostic::kDeclaredTwice,
          "[" + std::string(key) + "] is declared on line " + std::to_string(first->second) +
              " already: this DEC takes another slot of that name, which no statement ever finds");
    } else {
      // try_emplace leaves an existing entry alone, so the line of the first declaration stays the
      // one that later findings name.
      first_declared_.try_emplace(key, s.line);
    }
    if (s.at(close + 1) == ',') {
      const int next = close + 2;
      if (s.at(next) == '[') {
        open = next;
        continue;
      }
      // In "DEC [a], [b]" the blank at 9 is taken for the opening bracket, so the name runs from
      // 10 up to the "]" at 12 and is "[b". The finding marks the blanks only, and its empty
      // replacement closes the gap.
      if (s.at(next) == ' ') {
        int bracket = next;
        while (s.at(bracket) == ' ') ++bracket;
        const int wrong_close = s.find(next + 1, ']');
        add(s, next, bracket, Diagnostic::kBlankAfterComma,
            "expected \"[\" right behind the comma: found a blank, so DEC declares a variable named " +
                quoted(wrong_close ? s.span(next + 1, wrong_close) : s.from(next + 1)) +
                " and the name behind stays undeclared",
            "");
        // With a bracket behind the blanks the walk goes on as if they were not there, so the
        // names that follow are recorded and counted too.
        if (s.at(bracket) != '[') return;
        open = bracket;
        continue;
      }
      add(s, next, next + 1, Diagnostic::kDeclarationForm,
          "DEC needs [name],[name],...: found " + quoted(s.from(next)) + " behind the comma");
      return;
    }
    const std::string_view rest = s.from(close + 1);
    // For "DEC [a] [b]" the rest is " [b]" from position 8 and its bracket is at 9, so the blank
    // at 8 is replaced by a comma. In "DEC [a][b]" the range is empty and the replacement is a
    // plain insertion.
    if (trim_blanks(rest).starts_with("[")) {
      const int bracket = close + 1 + static_cast<int>(rest.find('['));
      add(s, close + 1, bracket, Diagnostic::kMissingComma,
          "expected a comma between the names: DEC declares only the names up to " +
              std::string(s.span(open, close + 1)) + ", and " + quoted(trim_blanks(rest)) + " is ignored",
          ",");
      return;
    }
    ignored_text(s, close + 1, [&] { return "DEC declares " + std::string(s.span(5, close + 1)); });
    return;
  }
}

// Serves the two kinds whose operand starts at 7 and may be something other than a variable. For
// the shell any other text is a command line and is not looked into; for PAUSE a number is checked
// further.
void Checker::optional_variable(const Statement& s, const StatementInfo& row) {
  if (s.at(7) == '[') {
    const int close = variable(s, 7);
    if (close)
      ignored_text(s, close + 1, [&] {
        return std::string(row.keyword) + " takes only the value of " + std::string(s.span(7, close + 1));
      });
    return;
  }
  if (row.kind != vx::Statement::kPause) return;
  const std::string_view literal = trim_blanks(s.from(7));
  if (!is_number_text(literal)) return;  // PAUSE key: waits for a key, as PAUSE alone
  const float seconds = to_number(literal);
  const long whole = round_half_even(seconds);
  // Only a positive number with a fraction is reported. "PAUSE 0.4" rounds to 0 and would not
  // wait, so 1 is suggested; otherwise the suggestion is the rounded value.
  if (seconds > 0 && static_cast<float>(whole) != seconds) {
    // `literal` is a view into the statement, so the distance between the two pointers is the
    // number of blanks trimmed in front of it.
    const int from = 7 + static_cast<int>(literal.data() - s.from(7).data());
    add(s, from, from + static_cast<int>(literal.size()), Diagnostic::kWholeSeconds,
        "PAUSE waits whole seconds: " + std::string(literal) + " is taken as " + std::to_string(whole) +
            (whole == 0 ? ", which waits not at all" : ""),
        std::to_string(whole == 0 ? 1 : whole));
  }
}

void Checker::screen_number(const Statement& s, const StatementInfo& row) {
  const bool clear = row.kind == vx::Statement::kClear;
  // CLS has three letters and the other keywords handled here have four, which puts the operand at
  // 5 or at 6.
  const int bracket = clear ? 5 : 6;
  const std::string keyword(row.keyword);
  if (s.at(bracket) == '[') {
    const int close = variable(s, bracket);
    if (close)
      ignored_text(s, close + 1,
                   [&] { return keyword + " takes only the value of " + std::string(s.span(bracket, close + 1)); });
    return;
  }
  int from = 5;
  if (!clear) {
    // vxi takes the number from the separator on, a compiled program from
    // behind it: only a blank reads the same in both.
    const char separator = s.at(5);
    // Letters and digits never arrive here, as run_together has reported them. What is left is a
    // sign or other mark: for "TEXT-4" vxi reads "-4" and a compiled program "4". A missing
    // separator means a missing operand, which check_value passes over.
    if (separator != '\0' && separator != ' ') {
      add(s, 5, 6, Diagnostic::kNumberFromSeparator,
          "expected a blank between " + keyword + " and its number: found " + quoted(s.span(5, 6)) + ", so vxi reads " +
              quoted(s.from(5)) + " as " + written_number(to_number(s.from(5))) +
              " while a compiled program reads " + quoted(s.from(6)) + " as " + written_number(to_number(s.from(6))),
          " ");
      return;
    }
    from = 6;
  }
  check_value(s, row, from, s.from(from));
}

// Judges a literal number in three steps: whether it is a number, whether it changes nothing, and
// whether its rounded value is in range. At most one finding comes of it. `from` is the position
// of the literal's first character and moves on by the blanks trimmed in front.
void Checker::check_value(const Statement& s, const StatementInfo& row, int from, std::string_view literal) {
  const std::string_view text = trim_blanks(literal);
  if (text.empty()) return;  // vxc refuses it (the translation says so); vxi takes 0
  if (text.data() != literal.data()) from += static_cast<int>(text.data() - literal.data());
  const int to = from + static_cast<int>(text.size());
  const std::string keyword(row.keyword);
  struct Range {
    const char* what;
    long low, high;
    float ignored_at_most;  // a value at most this changes nothing
    Diagnostic kind;
  };
  Range range{};
  // For TEXT and BACK 0 is a colour, so only -1 and below change nothing. For a column or a row,
  // which count from 1, 0 changes nothing already.
  switch (row.kind) {
    case vx::Statement::kText: range = {"a colour", 0, 31, -1, Diagnostic::kColourRange}; break;
    case vx::Statement::kBack: range = {"a background colour", 0, 7, -1, Diagnostic::kColourRange}; break;
    case vx::Statement::kClear: range = {"a background colour", 0, 7, 0, Diagnostic::kColourRange}; break;
    case vx::Statement::kColumn: range = {"a column", 1, 80, 0, Diagnostic::kCursorRange}; break;
    case vx::Statement::kRow: range = {"a row", 1, 25, 0, Diagnostic::kCursorRange}; break;
    default: return;
  }
  const auto wanted = [&range] {
    return std::string(range.what) + " " + std::to_string(range.low) + " to " + std::to_string(range.high);
  };
  const float x = to_number(text);
  if (!is_number_text(text)) {
    add(s, from, to, Diagnostic::kNotANumber,
        keyword + " takes a number, " + wanted() + ": found " + quoted(text) + ", which counts as " +
            written_number(x));
    return;
  }
  // This test takes the number as written, the range test below the rounded one. A column of 0.3
  // is above 0 and passes here, then rounds to 0 and is reported as out of range.
  if (x <= range.ignored_at_most) {
    if (row.kind != vx::Statement::kClear)  // CLS 0 clears in the colour in force, as meant
      add(s, from, to, Diagnostic::kValueIgnored,
          keyword + " " + std::string(text) + " changes nothing: " + keyword + " takes " + wanted());
    return;
  }
  const long value = round_half_even(x);
  if (value < range.low || value > range.high) {
    std::string message = "expected " + wanted() + ": found " + std::string(text);
    // The rounding is mentioned only where it changed the number: "TEXT 31.4" rounds to 31 and
    // passes, "TEXT 31.6" rounds to 32 and the message says so.
    if (static_cast<float>(value) != x) message += ", which rounds to " + std::to_string(value);
    message += "; the run ends there with the usage line";
    add(s, from, to, range.kind, std::move(message));
  }
}

void Checker::assignment(const Statement& s) {
  if (s.at(5) != '[') {
    add(s, 5, std::max(word_end(s, 5), 6), Diagnostic::kAssignmentForm,
        "LET needs [name] and a value: found " + (s.size() < 5 ? std::string("nothing") : quoted(s.from(5))));
    return;
  }
  const int close = variable(s, 5);
  if (!close) return;
  const int q = close + 1;  // the separator
  const std::string target(s.span(5, close + 1));
  // A bracket right behind the separator always means a copy from another variable, so a text
  // value cannot begin with "[".
  if (s.at(q + 1) == '[') {
    const int source = variable(s, q + 1);
    if (source)
      ignored_text(s, source + 1, [&] { return "LET copies only " + std::string(s.span(q + 1, source + 1)); });
    return;
  }
  if (s.at(q + 1) == '\0') return;  // nothing to assign: vxc refuses it (the translation says so)
  const char separator = s.at(q);
  // Not empty, because the end of the text was ruled out just above; front() and back() below
  // depend on that.
  const std::string_view value = s.from(q + 1);
  // In "LET [a]hello" the "h" is taken as the separator and [a] gets "ello". The replacement puts
  // a blank in front of the "h".
  if (is_word_character(separator)) {
    add(s, q, q + 1, Diagnostic::kRunTogether,
        "expected a blank or \"=\" between " + target + " and its value: found " + quoted(s.span(q, q + 1)) +
            ", which LET drops, so " + target + " gets " + quoted(value),
        " " + std::string(s.span(q, q + 1)));
    return;
  }
  if (separator == ' ' && value.front() == '=') {
    // In "LET [a] = 5" the separator is the blank at 8, so the value would be "= 5". The mark
    // covers positions 8 to 10, blanks on both sides included, and the single "=" leaves "LET
    // [a]=5".
    int end = q + 2;
    while (s.at(end) == ' ') ++end;
    add(s, q, end, Diagnostic::kEqualsInValue,
        "LET takes everything behind the one separator: " + target + " gets " + quoted(value) + ", \"=\" included",
        "=");
    return;
  }
  // Only a pair of quotes around the whole value counts, with no further quote inside. The size
  // test keeps a lone quote from being taken for both ends.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'' &&
      value.find('\'', 1) == value.size() - 1) {
    add(s, q + 1, s.size() + 1, Diagnostic::kQuotedValue,
        "LET takes its text unquoted: " + target + " gets " + quoted(value) + ", the quotes included",
        std::string(value.substr(1, value.size() - 2)));
  }
}

// Both keywords have seven letters, so the target opens at 9. In "CALCVAR [n]='1'+[b]" it closes
// at 11, the first operand spans 13 to 15, the operator is at 16 and the second operand spans 17
// to 19. From there the loop takes one operator and one operand a round.
void Checker::expression(const Statement& s, const StatementInfo& row) {
  const bool calc = row.kind == vx::Statement::kCalc;
  const Diagnostic form = calc ? Diagnostic::kCalculationForm : Diagnostic::kLinkForm;
  const std::string_view rule_text = calc ? "CALCVAR needs [name]=operand+operand, each operand 'number' or [name]"
                                         : "LINKVAR needs [name]=operand+operand, each operand 'text' or [name]";
  const auto rule = [rule_text] { return std::string(rule_text); };
  if (s.at(9) != '[') {
    add(s, 9, std::max(word_end(s, 9), 10), form,
        rule() + ": found " + (s.size() < 9 ? std::string("nothing") : quoted(s.from(9))));
    return;
  }
  const int target = variable(s, 9);
  if (!target) return;
  // A literal operand: checked as a number for CALCVAR.
  const auto literal = [&](int open, int close, char mark) {
    const std::string_view text = s.span(open + 1, close);
    if (!calc) return;
    if (!is_number_text(trim_blanks(text))) {
      add(s, open, close + 1, Diagnostic::kNotANumber,
          "expected a number in quotes: found '" + std::string(text) + "', which counts as " +
              written_number(to_number(text)));
    } else if (mark == '/' && to_number(text) == 0) {
      // The operator stands directly in front of the operand, so open - 1 takes the "/" into the
      // mark. The first operand is read with '\0' as its operator and may be zero.
      add(s, open - 1, close + 1, Diagnostic::kDivisionByZero,
          "division by '" + std::string(text) + "' is skipped: the result stays what it was before the \"/\"");
    }
  };
  // The operand that opens at `open`: the position of its closing delimiter,
  // or 0 after a finding.
  const auto operand = [&](int open, char mark) -> int {
    const char c = s.at(open);
    if (c == '[') return variable(s, open);
    if (c == '\'') {
      const int close = s.find(open + 1, '\'');
      if (close == 0) {
        add(s, open, s.size() + 1, Diagnostic::kMissingQuote,
            "expected \"'\" to close the text: found " + quoted(s.from(open)) + " up to the end of the line");
        return 0;
      }
      literal(open, close, mark);
      return close;
    }
    if (c == '\0') {
      add(s, open - 1, open, form, rule() + ": found nothing behind " + quoted(s.span(9, open)));
      return 0;
    }
    // An unquoted operand ends at an operator, a blank, a quote or a bracket: in "5+3" the word is
    // "5" and the suggestion is "'5'". If the first character is already one of these, it is
    // marked alone and nothing is suggested.
    int end = open;
    while (end <= s.size() && s.at(end) != '+' && s.at(end) != '-' && s.at(end) != '*' && s.at(end) != '/' &&
           s.at(end) != ' ' && s.at(end) != '\'' && s.at(end) != '[')
      ++end;
    const std::string_view word = s.span(open, std::max(end, open + 1));
    add(s, open, std::max(end, open + 1), form, rule() + ": found " + quoted(word),
        end > open ? std::optional<std::string>("'" + std::string(word) + "'") : std::nullopt);
    return 0;
  };
  int close = operand(target + 2, '\0');
  if (!close) return;
  // `count` is the number of operands read so far. The statement is complete when the text ends
  // behind an operand and there are at least two.
  for (int count = 1;; ++count) {
    const int position = close + 1;  // behind the operand: its operator
    if (position > s.size()) {
      if (count == 1)
        add(s, 9, s.size() + 1, form, rule() + ": found one operand only, " + quoted(s.span(target + 2, close + 1)));
      return;
    }
    // One character is left, which has no room for an operand behind it. Behind a single operand
    // that breaks the form; behind two or more it is only ignored text.
    if (position == s.size()) {
      if (count == 1) {
        add(s, 9, s.size() + 1, form,
            rule() + ": found one operand only, and " + quoted(s.from(position)) + " behind it");
      } else {
        ignored_text(s, position, [&] { return std::string(row.keyword) + " ends with its last operand"; });
      }
      return;
    }
    const char mark = s.at(position);
    if (mark == ' ' && std::string_view("+-*/&,").find(s.at(position + 1)) != std::string_view::npos) {
      // Marks the blank, the operator and, if there is one, a blank behind it, and puts the
      // operator alone in their place: "[a] + [b]" becomes "[a]+[b]".
      add(s, position, position + 2 + (s.at(position + 2) == ' '), form,
          rule() + ": found blanks around the operator " + quoted(s.span(position + 1, position + 2)) +
              ", and one character stands between two operands",
          std::string(s.span(position + 1, position + 2)));
      return;
    }
    if (s.at(position + 1) != '[' && s.at(position + 1) != '\'') {
      // Called for its finding only: what stands there is neither a bracket nor a quote, so
      // operand() reports it and returns 0.
      operand(position + 1, mark);
      return;
    }
    // LINKVAR takes any character between two operands. For CALCVAR the reading goes on behind the
    // finding, so the next operand is still checked.
    if (calc && std::string_view("+-*/").find(mark) == std::string_view::npos) {
      add(s, position, position + 1, Diagnostic::kUnknownOperator,
          "expected + - * or / between two operands: found " + quoted(s.span(position, position + 1)) +
              ", which leaves the result as it was");
    }
    close = operand(position + 1, mark);
    if (!close) return;
  }
}

void Checker::condition(const Statement& s) {
  // The first operand opens at 4 in "IF [a]" and at 8 in "IF NOT [a]".
  const bool negated = begins_with_keyword(s.from(4), "NOT");
  const int open = negated ? 8 : 4;
  const auto rule = [] { return std::string("IF compares [name] with 'text' or [name]"); };
  if (s.at(open) != '[') {
    add(s, open, std::max(word_end(s, open), open + 1), Diagnostic::kConditionForm,
        rule() + ": found " + (s.size() < open ? std::string("nothing") : quoted(s.span(open, word_end(s, open)))));
    return;
  }
  const int first = variable(s, open);
  if (!first) return;
  const int q = first + 1;  // one separator, then the second operand
  const std::string name(s.span(open, first + 1));
  int second = 0;
  const char c = s.at(q + 1);
  if (c == '\'') {
    second = s.find(q + 2, '\'');
    if (second == 0) {
      add(s, q + 1, s.size() + 1, Diagnostic::kMissingQuote,
          "expected \"'\" to close the text: found " + quoted(s.from(q + 1)) + " up to the end of the line");
      return;
    }
    if (second > 253)
      add(s, second, second + 1, Diagnostic::kBeyondColumn253,
          "expected \"'\" by column 253: vxc reads an operand no further, and this one closes at column " +
              std::to_string(second));
    const std::string_view literal = s.span(q + 2, second);
    const std::string_view bare = s.span(open + 1, first);
    // number_text writes 40 as " 40", so '40' is reported and "' 40'" suggested. A negative number
    // has its sign in that place and can match as written. The reading goes on afterwards, since
    // the form of the condition is sound.
    if (numbers_.count(bare) && is_number_text(literal) && literal.front() != '-') {
      const std::string text = number_text(to_number(literal));
      add(s, q + 1, second + 1, Diagnostic::kNumberWithoutBlank,
          name + " holds a number from CALCVAR, whose text begins with a blank (" + quoted(text) + "): it never equals '" +
              std::string(literal) + "'",
          "'" + text + "'");
    }
  } else if (c == '[') {
    second = variable(s, q + 1);
    if (!second) return;
  } else if (s.at(q) == '\0') {
    add(s, q - 1, q, Diagnostic::kConditionForm, rule() + ": found nothing behind " + name);
    return;
  } else {
    const char separator = s.at(q);
    // Index q is position q + 1, so the search starts behind the separator. In "IF [a] = 'x'" the
    // separator is at 7 and the quote at 10; positions 7 to 9 are then replaced by one "=".
    const std::size_t next = s.text.find_first_of("'[", static_cast<std::size_t>(q));
    const int operand_at = next == std::string_view::npos ? s.size() + 1 : static_cast<int>(next) + 1;
    // Must be tested before the case of blanks around "=", because these two get advice to write
    // IF NOT and no replacement.
    if ((separator == '<' && c == '>') || (separator == '!' && c == '=')) {
      add(s, q, q + 2, Diagnostic::kConditionForm,
          rule() + " for equal texts only: found " + quoted(s.span(q, q + 2)) + "; for \"not equal\" write IF NOT " +
              name + "=...");
    } else if ((separator == ' ' || separator == '=') && (c == '=' || c == ' ') && operand_at <= s.size()) {
      add(s, q, operand_at, Diagnostic::kConditionForm,
          rule() + ", one character between them: found " + quoted(s.span(q, operand_at)), "=");
    } else {
      const int end = word_end(s, q + 1);
      const std::string_view word = s.span(q + 1, end);
      add(s, q + 1, std::max(end, q + 2), Diagnostic::kConditionForm, rule() + ": found " + quoted(word),
          word.empty() ? std::nullopt : std::optional<std::string>("'" + std::string(word) + "'"));
    }
    return;
  }
  const int separator = second + 1;
  if (s.at(separator) == '\0') {
    // Checker::check_compiled looks for this finding by its code and appends " (line N)" to the
    // message, so the text has to end with the words about the next line's statement.
    add(s, 1, s.size() + 1, Diagnostic::kNothingGuarded,
        "expected a statement behind the condition: when it holds, vxi reports an empty unmatched line, and in a "
        "compiled program the condition guards the next line's statement instead");
    return;
  }
  if (s.at(separator) != ' ') {
    add(s, separator, separator + 1, Diagnostic::kConditionForm,
        "expected a blank between the condition and the statement it guards: found " +
            quoted(s.from(separator)) + ", of which vxi runs " + quoted(s.from(separator + 1)),
        " " + std::string(s.span(separator, separator + 1)));
    return;
  }
  const std::string_view rest = trim_blanks(s.from(separator + 1));
  if (rest.empty()) return;
  // The pointers' distance turns the place of `rest` in this statement into its byte index in the
  // whole line, which keeps the columns right. An IF behind an IF comes through here again, each
  // time with a shorter text.
  check_statement({s.line, s.whole, s.base + static_cast<std::size_t>(rest.data() - s.text.data()), rest});
}

void Checker::jump(const Statement& s) {
  if (s.size() < 6) {
    add(s, 1, s.size() + 1, Diagnostic::kMissingLabel,
        "GOTO needs a label: found nothing behind GOTO, and no run goes on from here");
    return;
  }
  // The label is everything up to the end of the statement, blanks and any remark included: "GOTO
  // end REM x" seeks "%end REM x".
  const std::string_view label = s.from(6);
  symbol(ScriptSymbol::Kind::kLabel, s, 6, label, false);
  if (labels_.count(label)) return;
  // A label that differs only in letter case is looked for before nearest(), which ignores case
  // and would give the less exact message. The sizes are compared first because std::equal gets no
  // end for the second text.
  for (const std::string_view name : sorted_label_names()) {
    if (name.size() != label.size() || !std::equal(name.begin(), name.end(), label.begin(), [](char a, char b) {
          return upper_ascii(a) == upper_ascii(b);
        }))
      continue;
    add(s, 6, s.size() + 1, Diagnostic::kLabelCase,
        "expected a label as its line writes it: line " + std::to_string(labels_.at(name)) + " is %" +
            std::string(name) + ", and labels count letter case, so no line is %" + std::string(label),
        std::string(name));
    return;
  }
  const std::optional<std::string> meant = nearest(label, sorted_label_names());
  std::string message = "expected a label that a line defines: no line is %" + std::string(label) +
                        ", so the run ends here without a word";
  if (meant) message += "; did you mean %" + *meant + "?";
  add(s, 6, s.size() + 1, Diagnostic::kNoSuchLabel, std::move(message), meant);
}

void Checker::label_line(const Statement& s) {
  const std::string_view name = s.from(2);
  // Behind an IF a label line is none: vxi seeks whole lines.
  if (s.text.data() != trim_blanks(s.whole).data()) return;
  symbol(ScriptSymbol::Kind::kLabel, s, 2, name, true);
  const auto first = labels_.find(name);
  // labels_ keeps the first line of each label, so the first definition meets its own line here
  // and is not reported. A third definition names the first one too, not the second.
  if (first != labels_.end() && first->second != s.line) {
    add(s, 1, s.size() + 1, Diagnostic::kLabelTwice,
        "%" + std::string(name) + " is defined on line " + std::to_string(first->second) +
            " already: every GOTO " + std::string(name) + " goes on behind that line, never behind this one");
  }
}

}  // namespace vx::check
