// cmd's parse of a batch-file line: commands joined by "&" and by the
// lines of a block, if with its else, for with its list, groups.
#include "converter/batch_parse.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include <string_view>

namespace vx::batch {

namespace {

// A newline is no blank here, so skipping blanks keeps the parser on its line and chain() still
// sees the line's end.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// ---- cmd's parse of a line ----

class LineParser {
 public:
  // The parser views the text without copying it, so the string given must outlive the parser.
  explicit LineParser(std::string_view text) : t_(text) {}

  // An open group makes sequence() return false with no reason set, so the general one is filled
  // in here. An unclosed for list has already set its own, more exact reason, and that one stays.
  bool run(std::vector<Command>& out, std::string& reason, bool& incomplete) {
    const bool ok = sequence(out, false);
    if (incomplete_ && reason_.empty()) reason_ = "a \"(\" without its \")\"";
    reason = reason_;
    incomplete = incomplete_;
    return ok && reason_.empty();
  }

 private:
  // The first reason wins, since the callers further up only pass the false along. Returning false
  // lets a caller fail in one statement.
  bool fail(std::string why) {
    if (reason_.empty()) reason_ = std::move(why);
    return false;
  }
  bool at_end() const { return p_ >= t_.size(); }
  // Gives '\0' at the end of the text, so callers can compare the result with a character without
  // checking the end first.
  char peek() const { return at_end() ? '\0' : t_[p_]; }
  void skip_blanks() {
    while (!at_end() && is_blank(t_[p_])) ++p_;
  }
  // The keyword at the position: letters up to a delimiter, lowered.
  std::string word() const {
    std::size_t e = p_;
    while (e < t_.size() && std::isalpha(static_cast<unsigned char>(t_[e]))) ++e;
    return to_lower_ascii(t_.substr(p_, e - p_));
  }
  // Only looks: a caller that gets true moves p_ past the keyword itself, by 2 for "if" and 3 for
  // "for". word() takes the whole run of letters, so "format" is not "for", and the delimiter test
  // turns away "for1".
  bool keyword(std::string_view name) const {
    if (word() != name) return false;
    const std::size_t e = p_ + name.size();
    return e >= t_.size() || is_blank(t_[e]) || t_[e] == '(' || t_[e] == '\n';
  }

  // Commands up to the end (or the ")" of a group), lines and "&" between.
  bool sequence(std::vector<Command>& out, bool in_group) {
    for (;;) {
      while (!at_end() && (is_blank(peek()) || peek() == '\n' || peek() == '@')) ++p_;
      if (at_end()) {
        if (in_group) incomplete_ = true;
        return !in_group;
      }
      // The ")" is left in place for command(), which opened the group and steps over it.
      if (in_group && peek() == ')') return true;
      if (!chain(out, in_group)) return false;
    }
  }

  // Commands joined by "&" up to the end of the line.
  bool chain(std::vector<Command>& out, bool in_group) {
    for (;;) {
      while (!at_end() && (is_blank(peek()) || peek() == '@')) ++p_;
      // An empty chain is a success that adds nothing. if_command() and for_command() therefore
      // test for an empty part themselves.
      if (at_end() || peek() == '\n' || (in_group && peek() == ')')) return true;
      if (!command(out, in_group)) return false;
      skip_blanks();
      if (peek() == '&') {
        if (p_ + 1 < t_.size() && t_[p_ + 1] == '&')
          return fail("&& runs the next command only after success, an exit status a script cannot see");
        // A single "&" only separates: "a & b" puts two commands side by side in the same list.
        ++p_;
        continue;
      }
      if (peek() == '|') {
        if (p_ + 1 < t_.size() && t_[p_ + 1] == '|')
          return fail("|| runs the next command only after a failure, an exit status a script cannot see");
        return fail("a pipe (|) joins commands through the command interpreter");
      }
      return true;
    }
  }

  bool command(std::vector<Command>& out, bool in_group) {
    if (peek() == '(') {
      ++p_;
      Command group;
      group.kind = Command::Kind::kGroup;
      // The group is built in a local Command, so one that fails or stays open never reaches the
      // caller's list.
      if (!sequence(group.body, true)) return false;
      ++p_;  // the ")"
      out.push_back(std::move(group));
      return true;
    }
    if (keyword("if")) return if_command(out, in_group);
    if (keyword("for")) return for_command(out, in_group);
    Command simple;
    // A remark runs to the end of its line: quotes, carets, "&", "|" and even the ")" of a group
    // are part of its text.
    const bool remark = word() == "rem";
    const std::size_t start = p_;
    bool in_quotes = false;
    while (!at_end()) {
      const char c = t_[p_];
      if (c == '\n') break;
      if (!remark) {
        if (c == '"') in_quotes = !in_quotes;
        // The caret and the character behind it are passed over together, so "echo a^&b" stays one
        // command. Both remain in the text, which is cut from the source unchanged.
        if (c == '^' && !in_quotes) {
          p_ += 2;
          continue;
        }
        if (!in_quotes && (c == '&' || c == '|' || (in_group && c == ')'))) break;
      }
      ++p_;
    }
    // A caret as the last character moves p_ one past the end. Later calls take t_.substr(p_),
    // which throws for a start beyond the size.
    p_ = std::min(p_, t_.size());
    simple.text = std::string(t_.substr(start, p_ - start));
    out.push_back(std::move(simple));
    return true;
  }

  // An operand of a comparison: a quoted text or a word, up to a blank or "=".
  std::string operand() {
    // The quotes stay in the result, and a blank or "=" between them does not end it: "a b"=="c"
    // gives the left side "a b" with its quotes. The result is empty when a delimiter stands
    // first.
    skip_blanks();
    const std::size_t start = p_;
    bool in_quotes = false;
    while (!at_end() && t_[p_] != '\n') {
      const char c = t_[p_];
      if (c == '"') in_quotes = !in_quotes;
      if (!in_quotes && (is_blank(c) || c == '=' || c == '(' || c == ')')) break;
      ++p_;
    }
    return std::string(t_.substr(start, p_ - start));
  }

  bool if_command(std::vector<Command>& out, bool in_group) {
    p_ += 2;
    skip_blanks();
    Command c;
    c.kind = Command::Kind::kIf;
    if (peek() == '/') return fail("if /i compares without letter case, which a script cannot do");
    if (keyword("not")) {
      c.negate = true;
      p_ += 3;
      skip_blanks();
    }
    if (keyword("defined")) {
      p_ += 7;
      c.defined_test = true;
      c.left = operand();
    } else if (keyword("exist")) {
      return fail("if exist looks for a file, which a script cannot do");
    } else if (keyword("errorlevel")) {
      return fail("if errorlevel tests the exit status of the last command, which a script cannot see");
    } else {
      c.left = operand();
      skip_blanks();
      if (t_.substr(p_).starts_with("==")) {
        p_ += 2;
        while (peek() == '=') ++p_;
      } else {
        const std::string op = word();
        if (op == "equ" || op == "neq") {
          // Flips instead of setting, because "not" may have come before: "if not a neq b" ends
          // with negate false, which is the plain test for equality.
          if (op == "neq") c.negate = !c.negate;
          p_ += 3;
        } else if (op == "lss" || op == "leq" || op == "gtr" || op == "geq") {
          return fail("if with " + op + " compares by size, which a script cannot do");
        } else {
          return fail("an if the translation does not know");
        }
      }
      c.right = operand();
    }
    if (c.left.empty()) return fail("an if without its operand");
    skip_blanks();
    // In parentheses only the group belongs to the if, so in "if a==b (c) & d" the d is left for
    // the caller's chain. Without them the rest of the line does: "if a==b c & d" puts both in
    // then_part. An else is looked for only behind a group, on the line of its ")".
    if (peek() == '(') {
      if (!command(c.then_part, in_group)) return false;
      skip_blanks();
      if (keyword("else")) {
        p_ += 4;
        if (!chain(c.else_part, in_group)) return false;
      }
    } else {
      if (!chain(c.then_part, in_group)) return false;
    }
    if (c.then_part.empty()) return fail("an if without a command");
    out.push_back(std::move(c));
    return true;
  }

  bool for_command(std::vector<Command>& out, bool in_group) {
    p_ += 3;
    skip_blanks();
    Command c;
    c.kind = Command::Kind::kFor;
    if (peek() == '/') {
      const std::string option = to_lower_ascii(t_.substr(p_, 2));
      if (option != "/l") return fail("for " + option + " reads files or folders, which a script cannot do");
      c.counting = true;
      p_ += 2;
      skip_blanks();
    }
    // The length test makes sure that a character follows the "%%" before it is read as the
    // letter.
    if (!t_.substr(p_).starts_with("%%") || p_ + 2 >= t_.size()) return fail("a for without its %%variable");
    c.letter = t_[p_ + 2];
    p_ += 3;
    skip_blanks();
    if (!keyword("in")) return fail("a for without \"in\"");
    p_ += 2;
    skip_blanks();
    if (peek() != '(') return fail("a for without its list in parentheses");
    // The search does not stop at newlines, so a list may span lines.
    const std::size_t close = t_.find(')', p_);
    if (close == std::string_view::npos) {
      // Marks the text as unfinished besides failing, so that the caller can tell an open list
      // from one that has no translation.
      incomplete_ = true;
      return fail("a for list without its \")\"");
    }
    c.list = std::string(t_.substr(p_ + 1, close - p_ - 1));
    p_ = close + 1;
    skip_blanks();
    if (!keyword("do")) return fail("a for without \"do\"");
    p_ += 2;
    // The body takes the rest of the chain: in "do a & b" both commands are repeated.
    if (!chain(c.body, in_group)) return false;
    if (c.body.empty()) return fail("a for without a command");
    out.push_back(std::move(c));
    return true;
  }

  std::string_view t_;
  std::size_t p_ = 0;
  std::string reason_;
  bool incomplete_ = false;
};

}  // namespace

// On failure `out` may still hold the commands read before the trouble, such as the a of "a && b".
// Use it only when the result is true.
bool parse_line(const std::string& text, std::vector<Command>& out, std::string& reason, bool& incomplete) {
  out.clear();
  LineParser parser(text);
  return parser.run(out, reason, incomplete);
}

}  // namespace vx::batch
