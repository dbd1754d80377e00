// Batch-file text taken apart for the translation: names, expansion,
// `set /a` expressions and word lists.
#include "converter/batch_text.h"

#include <cctype>

#include "core/text.h"

namespace vx::batch {

namespace {


// Longer names would push a statement's operands past the columns that a
// compiled program's scans reach.
constexpr std::size_t kLongestName = 64;

// The "=" counts as a delimiter too, so "a=b" is two words for split_words() and label_word()
// stops before it.
bool is_word_delimiter(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '='; }

// cmd's own variables, which change without a `set` of the batch file.
const char* dynamic_variable_reason(const std::string& name) {
  // The names are compared in lower case, which holds because the caller passes the result of
  // script_name().
  if (name == "errorlevel") return "%ERRORLEVEL% is the exit status of the last command, which a script cannot see";
  if (name == "random") return "%RANDOM% gives a new random number each time, which a script cannot make";
  if (name == "cd" || name == "__cd__") return "%CD% is the current folder, which a script cannot read";
  if (name == "date" || name == "time") return "%DATE% and %TIME% are the clock's, which a script cannot read";
  return nullptr;
}

// The value of a `%name%` reference in the scope: a snapshot, the variable,
// or false with the reason.
bool variable_reference(std::string_view name, const ExpandScope& scope, Piece& piece,
                        std::string& reason, bool delayed) {
  // Tested before the name is looked up: in %x:~0,2% the part behind the colon is an operation on
  // the value and not a piece of the name.
  if (name.find(':') != std::string_view::npos) {
    reason = "%" + std::string(name) + "% takes a part of a value or replaces text in it, which a script cannot do";
    return false;
  }
  const std::string script = script_name(name);
  if (script.empty()) {
    reason = "the variable name \"" + std::string(name) + "\" cannot be a script variable";
    return false;
  }
  // A copy stands for the value at the time the line was read, which is what %name% means. A
  // delayed !name! wants the value at run time, so it passes over the copies.
  if (!delayed && scope.snapshots) {
    if (auto it = scope.snapshots->find(script); it != scope.snapshots->end()) {
      piece = {true, it->second};
      return true;
    }
  }
  // Comes before the test for cmd's own variables, so a batch file that sets "date" itself gets
  // its own variable and no refusal.
  if (scope.assigned && scope.assigned->contains(script)) {
    piece = {true, script};
    return true;
  }
  if (const char* why = dynamic_variable_reason(script)) {
    reason = why;
  } else {
    reason = "%" + std::string(name) +
             "% is never set in the batch file: it comes from the environment, which a script cannot read";
  }
  return false;
}

}  // namespace

// The length and the first character are tested on the batch name, before any prefix is added. A
// result that begins with "@v." is refused if it is passed in again, so convert a name only once.
std::string script_name(std::string_view batch_name) {
  if (batch_name.empty() || batch_name.front() == '@' || batch_name.size() > kLongestName) return {};
  if (batch_name.find_first_of("]\r\n") != std::string_view::npos) return {};
  std::string name = to_lower_ascii(batch_name);
  // The script's built-in variables change by themselves: a batch variable
  // of such a name gets one of the translation's own.
  if (name == "ownname" || name == "cmdln" || name == "csrlin") name = "@v." + name;
  return name;
}

std::string script_label(std::string_view batch_label) {
  if (batch_label.empty()) return {};
  for (char c : batch_label) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '@' || c == '%') return {};
  }
  return to_lower_ascii(batch_label);
}

// Passes over leading blanks and one colon: "  :loop;x" gives "loop", and "::x" gives ":x". The
// result is empty when a delimiter follows the colon at once.
std::string label_word(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  if (start < text.size() && text[start] == ':') ++start;
  std::size_t end = start;
  while (end < text.size() && !is_word_delimiter(text[end])) ++end;
  return std::string(text.substr(start, end - start));
}

// Lists built only through here hold no empty literal and no two literals in a row. An empty
// literal is dropped, while a variable is kept as a piece of its own.
void append_piece(Pieces& pieces, Piece piece) {
  if (!piece.is_variable) {
    if (piece.text.empty()) return;
    if (!pieces.empty() && !pieces.back().is_variable) {
      pieces.back().text += piece.text;
      return;
    }
  }
  pieces.push_back(std::move(piece));
}

// `text` is written only on success. An empty list counts as literal and gives an empty text.
bool literal_text(const Pieces& pieces, std::string* text) {
  std::string joined;
  for (const Piece& piece : pieces) {
    if (piece.is_variable) return false;
    joined += piece.text;
  }
  if (text) *text = joined;
  return true;
}

// Index 3 gives "@a3", or "@u3" for the form without quotes.
std::string argument_variable(int index, bool unquoted) {
  return std::string(unquoted ? "@u" : "@a") + std::to_string(index);
}

// Works in one pass from left to right and does not scan an inserted value again. On failure `out`
// keeps the pieces found so far, so it is of use only when the result is true.
bool expand(std::string_view text, const ExpandScope& scope, Pieces& out, std::string& reason,
            bool carets) {
  out.clear();
  bool in_quotes = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto literal = [&](std::string_view s) { append_piece(out, {false, std::string(s)}); };
  while (i < n) {
    const char c = text[i];
    // The quote itself stays in the output. The state matters only to carets, since "%" and "!"
    // references are replaced inside quotes too.
    if (c == '"') {
      in_quotes = !in_quotes;
      literal("\"");
      ++i;
    } else if (c == '^' && carets && !in_quotes) {
      // The escaped character goes out without being looked at, so a quote behind a caret does not
      // open a quoted part. A caret at the very end disappears.
      if (i + 1 < n) literal(text.substr(i + 1, 1));
      i += 2;
    } else if (c == '%') {
      if (i + 1 >= n) {
        ++i;  // a lone "%" at the end is dropped
      } else if (text[i + 1] == '%') {
        if (i + 2 < n && text[i + 2] == '~') {
          reason = "%%~ takes a part of a for-variable's file name, which a script cannot do";
          return false;
        }
        // A letter that is no for-variable in force leaves the pair as one "%", and the letter
        // follows as plain text: "%%i" becomes "%i".
        if (i + 2 < n && scope.for_variables.contains(text[i + 2])) {
          append_piece(out, scope.for_variables.at(text[i + 2]));
          i += 3;
        } else {
          literal("%");
          i += 2;
        }
      } else if (std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        // A digit is tested before a name is looked for, and only one is taken: "%12" is argument
        // 1 followed by the text "2".
        if (text[i + 1] == '0') {
          reason = "%0 is the batch file's own name as it was started, which a script does not know";
          return false;
        }
        append_piece(out, {true, argument_variable(text[i + 1] - '0')});
        i += 2;
      } else if (text[i + 1] == '*') {
        append_piece(out, {true, kAllArguments});
        i += 2;
      } else if (text[i + 1] == '~') {
        if (i + 2 < n && text[i + 2] >= '1' && text[i + 2] <= '9') {
          append_piece(out, {true, argument_variable(text[i + 2] - '0', true)});
          i += 3;
        } else {
          reason = "%~ with a modifier (as in %~dp0) takes a part of a file name, which a script cannot do";
          return false;
        }
      } else {
        const std::size_t close = text.find('%', i + 1);
        if (close == std::string_view::npos) {
          ++i;  // no closing "%": cmd drops the lone one
          // Only the "%" is dropped and the text behind it is read as usual: "50% off" becomes "50
          // off".
          continue;
        }
        Piece piece;
        if (!variable_reference(text.substr(i + 1, close - i - 1), scope, piece, reason, false)) return false;
        append_piece(out, piece);
        i = close + 1;
      }
    } else if (c == '!' && scope.delayed) {
      // An "!" without a partner is dropped like a lone "%", but only under delayed expansion.
      // Otherwise it reaches the last branch and stays as text.
      const std::size_t close = text.find('!', i + 1);
      if (close == std::string_view::npos) {
        ++i;
        continue;
      }
      Piece piece;
      if (!variable_reference(text.substr(i + 1, close - i - 1), scope, piece, reason, true)) return false;
      append_piece(out, piece);
      i = close + 1;
    } else {
      const std::size_t start = i;
      while (i < n && std::string_view("\"^%!").find(text[i]) == std::string_view::npos) ++i;
      // Without this step the loop would stay on the same character for ever, since the scan above
      // stops at it at once.
      if (i == start) ++i;  // a "^" in quotes, or a "!" without delayed expansion
      literal(text.substr(start, i - start));
    }
  }
  return true;
}

// ---- set /a ----

namespace {

using Kind = Expression::Kind;

// The new node owns its operands. Numbers and variables have neither, and a negation uses only the
// left one.
std::unique_ptr<Expression> node(Kind kind, std::unique_ptr<Expression> left = nullptr,
                                 std::unique_ptr<Expression> right = nullptr) {
  auto e = std::make_unique<Expression>();
  e->kind = kind;
  e->left = std::move(left);
  e->right = std::move(right);
  return e;
}

// A whole number as cmd reads it in `set /a`: decimal, 0x hex, 0 octal.
bool read_number(std::string_view text, std::int32_t& value) {
  if (text.empty()) return false;
  int base = 10;
  std::size_t i = 0;
  // Asks for more than two characters, so a bare "0x" falls to the octal branch and fails at the
  // x. Likewise a single "0" stays decimal.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
    i = 1;
  }
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    // 99 marks a character that is a digit in none of the bases. The test below also refuses
    // digits too large for the base, such as the 8 in "08".
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
    if (digit >= base) return false;
    v = v * base + digit;
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
    if (v > 0xFFFFFFFFLL) return false;
  }
  // Values above 2147483647 wrap to negative ones: 0xFFFFFFFF becomes -1.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

// A recursive descent parser with one method for each level of precedence: sum() calls product(),
// that calls unary(), and that calls primary(), which returns to sum() for parentheses. So 1+2*3
// becomes 1+(2*3). A null result means failure, with the reason in the caller's string. That
// string must be empty at the start, since fail() keeps what is already there.
class ArithmeticParser {
 public:
  ArithmeticParser(std::string_view text, const ExpandScope& scope, std::string& reason)
      : text_(text), scope_(scope), reason_(reason) {}

  std::unique_ptr<Expression> expression() { return sum(); }
  // Trailing blanks do not count as leftover text. The parse methods stop at what they cannot use,
  // so a caller must ask this before it accepts the expression.
  bool at_end() {
    skip_blanks();
    return pos_ >= text_.size();
  }
  std::size_t position() const { return pos_; }
  bool failed() const { return !reason_.empty(); }
  void fail(std::string why) {
    if (reason_.empty()) reason_ = std::move(why);
  }

 private:
  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  char peek() {
    skip_blanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  std::unique_ptr<Expression> sum() {
    // The loop makes the tree so far the left operand of the next operator, so 7-2-1 is (7-2)-1
    // and gives 4.
    auto left = product();
    while (left) {
      const char op = peek();
      if (op != '+' && op != '-') break;
      // Leaves "+=" and "-=" unread. at_end() is then false, and parse_assignments() refuses the
      // assignment inside the expression.
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '=') break;
      ++pos_;
      auto right = product();
      if (!right) return nullptr;
      left = node(op == '+' ? Kind::kAdd : Kind::kSubtract, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Expression> product() {
    auto left = unary();
    while (left) {
      const char op = peek();
      if (op != '*' && op != '/' && op != '%') break;
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '=') break;
      ++pos_;
      // In a batch file the remainder is written "%%".
      if (op == '%' && pos_ < text_.size() && text_[pos_] == '%') ++pos_;
      auto right = unary();
      if (!right) return nullptr;
      const Kind kind = op == '*' ? Kind::kMultiply : op == '/' ? Kind::kDivide : Kind::kModulo;
      left = node(kind, std::move(left), std::move(right));
    }
    return left;
  }

  // Calls itself, so signs may follow one another: "--5" is a negation in a negation. A plus adds
  // no node.
  std::unique_ptr<Expression> unary() {
    const char c = peek();
    if (c == '-') {
      ++pos_;
      auto operand = unary();
      return operand ? node(Kind::kNegate, std::move(operand)) : nullptr;
    }
    if (c == '+') {
      ++pos_;
      return unary();
    }
    return primary();
  }

  std::unique_ptr<Expression> primary() {
    const char c = peek();
    if (c == '(') {
      ++pos_;
      auto inner = sum();
      if (!inner) return nullptr;
      if (peek() != ')') {
        fail("a \"(\" without its \")\" in set /a");
        return nullptr;
      }
      ++pos_;
      // The parentheses get no node of their own, as the shape of the tree already keeps the
      // grouping.
      return inner;
    }
    if (c == '%') return reference();
    // Takes the whole run of letters and digits, so "0x1F" is read at once and "12ab" is refused
    // instead of being split into 12 and a name.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      auto e = node(Kind::kNumber);
      if (!read_number(text_.substr(start, pos_ - start), e->number)) {
        fail("\"" + std::string(text_.substr(start, pos_ - start)) + "\" is no number for set /a");
        return nullptr;
      }
      return e;
    }
    if (c == '\0' || std::string_view("+-*/%()=,<>&|^!~").find(c) != std::string_view::npos) {
      if (std::string_view("<>&|^!~").find(c) != std::string_view::npos && c != '\0')
        fail(std::string("the operator \"") + c + "\" of set /a has no translation (only + - * / % and parentheses)");
      else
        fail("an operand is missing in set /a");
      return nullptr;
    }
    // A name runs up to a blank or an operator and may hold other characters, such as digits or a
    // dot.
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view(" \t+-*/%()=,<>&|^!~").find(text_[pos_]) == std::string_view::npos)
      ++pos_;
    return variable(text_.substr(start, pos_ - start));
  }

  std::unique_ptr<Expression> variable(std::string_view name) {
    const std::string script = script_name(name);
    if (script.empty() || !scope_.assigned || !scope_.assigned->contains(script)) {
      fail("the variable " + std::string(name) + " of set /a is never set in the batch file (the environment's)");
      return nullptr;
    }
    // A bare name is read when the statement runs, not when the line is read.
    auto e = node(Kind::kVariable);
    e->variable = script;
    return e;
  }

  // %name%, %%x or %1 inside the expression.
  std::unique_ptr<Expression> reference() {
    // Measures the reference before it is expanded: two characters for "%1", three for "%%x", and
    // for "%name%" all up to the closing "%".
    std::size_t end = pos_ + 1;
    if (end < text_.size() && text_[end] == '%') {
      end += 1;
      if (end < text_.size()) ++end;
    } else if (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) {
      ++end;
    } else {
      end = text_.find('%', pos_ + 1);
      if (end == std::string_view::npos) {
        fail("a \"%\" without its closing one in set /a");
        return nullptr;
      }
      ++end;
    }
    Pieces pieces;
    std::string why;
    // expand() gets just this reference, so names, copies, arguments and for-variables mean the
    // same here as in other text.
    if (!expand(text_.substr(pos_, end - pos_), scope_, pieces, why)) {
      fail(why);
      return nullptr;
    }
    pos_ = end;
    std::string literal;
    // A for-variable may stand for literal text, which must then be a number by the rules of set
    // /a: the text "0x10" becomes the number 16.
    if (literal_text(pieces, &literal)) {
      auto e = node(Kind::kNumber);
      if (!read_number(literal, e->number)) {
        fail("\"" + literal + "\" is no number for set /a");
        return nullptr;
      }
      return e;
    }
    if (pieces.size() != 1) {
      fail("a reference in set /a that joins text with a value");
      return nullptr;
    }
    // The single piece left is a variable, so its text is the script variable's name and can be
    // used as it stands.
    auto e = node(Kind::kVariable);
    e->variable = pieces.front().text;
    return e;
  }

  std::string_view text_;
  const ExpandScope& scope_;
  std::string& reason_;
  std::size_t pos_ = 0;
};

}  // namespace

// Removes the quotes, cuts the text at its commas, then parses the parts in order. On failure
// `out` may hold the assignments before the bad one, so use it only when the result is true.
bool parse_assignments(std::string_view text, const ExpandScope& scope, std::vector<Assignment>& out,
                       std::string& reason) {
  out.clear();
  // Needed because the parser and the messages below fill in a reason only when there is none yet.
  // An old one would hide the new one.
  reason.clear();
  std::string plain;  // cmd ignores the quotes of set /a
  for (char c : text)
    if (c != '"') plain += c;
  std::vector<std::string> parts;
  int depth = 0;
  std::string part;
  for (char c : plain) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // A comma in parentheses does not separate, so "a=(1,2)" goes to the parser as one part and is
    // refused there.
    if (c == ',' && depth == 0) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no comma behind it. An empty text, or one that ends in a comma, thus gives
  // an empty part, which fails for want of an operand.
  parts.push_back(part);
  for (const std::string& item : parts) {
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) {
      // An expression without an assignment: cmd computes it and, in a
      // batch file, shows nothing.
      ArithmeticParser parser(item, scope, reason);
      // The tree is thrown away, but the parse still has to succeed, so an expression without a
      // translation is reported here too.
      if (!parser.expression() || !parser.at_end()) {
        if (reason.empty()) reason = "set /a \"" + item + "\" is no expression the translation knows";
        return false;
      }
      continue;
    }
    std::string target(trim_name(std::string_view(item).substr(0, equals)));
    char compound = 0;
    // The text was cut at the "=", so the operator of a compound form is now the last character:
    // "x += 2" leaves "x +". Taking off the plus and trimming again gives "x".
    if (!target.empty() && std::string_view("+-*/%").find(target.back()) != std::string_view::npos) {
      compound = target.back();
      target.pop_back();
      if (compound == '%' && !target.empty() && target.back() == '%') target.pop_back();  // "%%=" in a batch file
      target = std::string(trim_name(target));
    }
    // Catches forms such as "<<=" and "&=", whose operator would otherwise stay on the end of the
    // variable's name.
    if (!target.empty() && std::string_view("<>&|^").find(target.back()) != std::string_view::npos) {
      reason = "the operator \"" + std::string(1, target.back()) + "=\" of set /a has no translation";
      return false;
    }
    const std::string script = script_name(target);
    if (script.empty()) {
      reason = "\"" + target + "\" cannot be a script variable";
      return false;
    }
    ArithmeticParser parser(std::string_view(item).substr(equals + 1), scope, reason);
    std::unique_ptr<Expression> value = parser.expression();
    if (!value || !parser.at_end()) {
      if (reason.empty()) reason = "set /a \"" + item + "\" holds what the translation does not know (an assignment inside, an operator)";
      return false;
    }
    // The value is already a whole tree, so "x*=2+1" becomes x*(2+1) without parentheses. The
    // variable goes on the left, which matters for -, / and %.
    if (compound) {
      auto current = node(Kind::kVariable);
      current->variable = script;
      const Kind kind = compound == '+' ? Kind::kAdd : compound == '-' ? Kind::kSubtract
                        : compound == '*' ? Kind::kMultiply : compound == '/' ? Kind::kDivide : Kind::kModulo;
      value = node(kind, std::move(current), std::move(value));
    }
    out.push_back({script, std::move(value)});
  }
  return true;
}

// The result is a view into the text given, so it is valid only as long as that text is.
std::string_view trim_name(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::int32_t> fold(const Expression& e) {
  // Keeps the low 32 bits, as cmd's numbers do: 2147483647+1 becomes -2147483648.
  auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
  switch (e.kind) {
    case Kind::kNumber: return e.number;
    case Kind::kVariable: return std::nullopt;
    case Kind::kNegate: {
      auto v = fold(*e.left);
      if (!v) return std::nullopt;
      // Widened first because the negation of -2147483648 does not fit in 32 bits. In 64 bits it
      // is 2147483648, which wraps back to -2147483648.
      return wrap(-static_cast<std::int64_t>(*v));
    }
    default: break;
  }
  // Only the kinds with two operands get here, and both must be set. A variable anywhere below
  // gives nothing, even in x*0.
  auto l = fold(*e.left), r = fold(*e.right);
  if (!l || !r) return std::nullopt;
  // In 64 bits no product of two 32-bit numbers overflows, and -2147483648 / -1 has a result that
  // wrap() can cut down.
  const std::int64_t a = *l, b = *r;
  switch (e.kind) {
    case Kind::kAdd: return wrap(a + b);
    case Kind::kSubtract: return wrap(a - b);
    case Kind::kMultiply: return wrap(a * b);
    case Kind::kDivide: if (b == 0) return std::nullopt; return wrap(a / b);
    case Kind::kModulo: if (b == 0) return std::nullopt; return wrap(a % b);
    default: return std::nullopt;
  }
}

// A run of delimiters counts as one, so no empty words arise: a,,"b c";d gives a, "b c" with its
// quotes, and d.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_word_delimiter(text[i])) ++i;
    // Without this stop, delimiters at the end of the text would add an empty word.
    if (i >= text.size()) break;
    std::string word;
    bool in_quotes = false;
    // Quotes may open in the middle of a word, and one that is never closed takes all the rest of
    // the text into the word.
    while (i < text.size() && (in_quotes || !is_word_delimiter(text[i]))) {
      if (text[i] == '"') in_quotes = !in_quotes;
      word += text[i++];
    }
    words.push_back(word);
  }
  return words;
}

// Takes off one pair at most and returns a view into the word given. The size test keeps a lone
// quote from counting as both ends of a pair; the next line turns it into an empty word.
std::string_view unquoted(std::string_view word) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
  if (word.size() == 1 && word.front() == '"') return {};
  return word;
}

}  // namespace vx::batch
