// The translation of a whole batch file: its lines read as cmd reads them
// (batch_parse), the commands turned into statements, and the routines the
// statements share (calls and returns, numbers made into text).
//
// The script's own names begin with "@" (a batch name that does so is not
// translated): "@t" and friends hold texts being built, "@a1".."@a9" the
// arguments, "@depth" and "@ret1".. the calls in progress. Every statement
// written must mean the same in vxi and in a compiled program: no trailing
// blanks, labels written exactly as their GOTOs name them, `CLS 0` rather
// than `CLS`, `HALT` rather than `END`, and an `IF` always with its
// statement behind it on the same line.
#include "converter/batch_translate.h"

#include <algorithm>
#include <cctype>

#include "core/text.h"
#include <map>
#include <set>

namespace vx::batch {

namespace {

// Line feeds are not blanks: they join the physical lines of a block and must not be skipped as if
// they were spacing.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Calls nested deeper than this end the script with a message.
constexpr int kCallDepth = 8;
// Statement lines are kept well below the 253 columns a compiled program's
// operand scan reaches.
constexpr std::size_t kLiteralChunk = 120;
// link() starts another LINKVAR, and header() another DEC, before a statement would pass this
// length.
constexpr std::size_t kLineLimit = 200;

// The sign test of the script: a whole number multiplied twice by 1E+38 leaves the range of single
// precision and compares as the largest value with its sign, while zero stays zero. The blank
// stands where a minus would, as CALCVAR leaves its numbers.
const char* const kPositiveSign = "' 3.402823E+38'";
const char* const kNegativeSign = "'-3.402823E+38'";

// ---- what the commands are ----

// The keyword of a simple command: its letters, lowered.
std::string command_word(std::string_view text) {
  // The word ends at the first character that is no letter, so "echo." gives "echo" and "set/a"
  // gives "set". A command that begins with anything else gives an empty word, which simple()
  // treats as a program to run.
  std::size_t e = 0;
  while (e < text.size() && std::isalpha(static_cast<unsigned char>(text[e]))) ++e;
  return to_lower_ascii(text.substr(0, e));
}

// The rest behind the keyword and the blanks after it.
std::string_view argument(std::string_view text, std::size_t keyword_size) {
  // The minimum keeps a text shorter than its keyword from running out of range. The result is a
  // view into the caller's text and must not outlive it.
  text.remove_prefix(std::min(keyword_size, text.size()));
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

// The names a `set` command assigns.
std::vector<std::string> set_targets(std::string_view text) {
  // survey() uses this to learn what the file sets, take_snapshots() to learn what one line
  // changes. A name that cannot be used appears as an empty string, so callers have to expect one.
  std::vector<std::string> names;
  if (command_word(text) != "set") return names;
  std::string_view rest = argument(text, 3);
  const std::string option = to_lower_ascii(rest.substr(0, 2));
  if (option == "/a") {
    // Quotes may stand around the whole expression or parts of it and mean nothing to the names,
    // so they go before the text is cut at its commas.
    std::string plain;
    for (char c : argument(rest, 2))
      if (c != '"') plain += c;
    std::size_t start = 0;
    // The comparison includes the end so that the last item is handled too; start then moves past
    // the size and ends the loop. For "a=1,b+=2" the items give a and b.
    while (start <= plain.size()) {
      std::size_t end = plain.find(',', start);
      if (end == std::string::npos) end = plain.size();
      const std::string item = plain.substr(start, end - start);
      const std::size_t eq = item.find('=');
      if (eq != std::string::npos) {
        std::string name(trim_name(std::string_view(item).substr(0, eq)));
        while (!name.empty() && std::string_view("+-*/%").find(name.back()) != std::string_view::npos) name.pop_back();
        // The second trim is needed for a compound operator set off by a blank: "a += 2" leaves "a
        // +" before the equals sign, then "a " without the operator, then "a".
        names.push_back(script_name(trim_name(name)));
      }
      start = end + 1;
    }
    return names;
  }
  if (option == "/p") rest = argument(rest, 2);
  if (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
  const std::size_t eq = rest.find('=');
  // An equals sign at the very start names nothing; set() refuses that form when it translates the
  // line.
  if (eq != std::string_view::npos && eq > 0) names.push_back(script_name(rest.substr(0, eq)));
  return names;
}

// Visits the commands in the order they are written, down through if parts, groups and loop
// bodies. The same visitor object is used at every depth, so counts and sets it captures by
// reference gather over the whole line.
void each_simple(const std::vector<Command>& commands, auto&& visit) {
  for (const Command& c : commands) {
    if (c.kind == Command::Kind::kSimple) visit(c.text);
    each_simple(c.then_part, visit);
    each_simple(c.else_part, visit);
    each_simple(c.body, visit);
  }
}

// The names written as `%name%` in a text.
std::set<std::string> percent_names(std::string_view text) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && (text[i + 1] == '%' || text[i + 1] == '~' || text[i + 1] == '*' ||
                                std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      // The second character is skipped as well, so the "%" of "%%" is not taken for the start of
      // a name. In "%%i %n%" only n is found.
      ++i;
      continue;
    }
    const std::size_t close = text.find('%', i + 1);
    if (close == std::string_view::npos) break;
    // Names pass through script_name() here as in set_targets(), which makes the two sets
    // comparable whatever letter case the batch file uses.
    names.insert(script_name(text.substr(i + 1, close - i - 1)));
    i = close;
  }
  return names;
}

// One operand of LINKVAR: a literal ('text') or a variable ([name]).
struct Operand {
  // The text is kept bare; operand_text() adds brackets or apostrophes. A literal holds no
  // apostrophe, because operands() cuts there and reads [@q] instead.
  bool is_variable;
  std::string text;
};

// ---- the translation ----

struct LogicalLine {
  // An index into the input and the number of lines taken from it, continuations and block lines
  // included. keep() uses them to write the original lines again, and the two counters advance by
  // count.
  std::size_t first = 0, count = 1;  // physical lines
  std::string text;                  // joined by "\n"
  bool is_label = false, is_comment = false;
  std::string label;                 // a label line's name, as the batch file writes it
  bool parsed = false;
  std::vector<Command> commands;
  std::string reason;                // why it is not translated
};

// Works in passes: the physical lines are joined into logical ones, survey() gathers what holds
// for the whole file, and each logical line is then translated or kept whole. Statements go
// wherever out_ points, and helpers note the variables, call sites and number sites they use. The
// shared routines and the header are made from those notes at the end. An object is good for one
// run.
class Translator {
 public:
  // Only a reference is stored, so the lines must outlive the translator.
  explicit Translator(const std::vector<std::string>& lines) : lines_(lines) {}

  BatchTranslation run() {
    read_logical_lines();
    survey();
    std::vector<std::string> body;
    // The body is written into its own list first, because the DEC lines that go before it can be
    // made only when every variable is known.
    out_ = &body;
    for (std::size_t i = 0; i < logical_.size(); ++i) translate(i);
    std::vector<std::string> tail;
    out_ = &tail;
    // The routines jump back by site number, so they need the final counts of calls and number
    // conversions, which exist only after the last line is translated.
    finish();
    BatchTranslation result;
    // Built last although it stands first: finish() still adds variables, and whether [@q] is
    // needed is settled by then.
    result.script = header();
    result.script.insert(result.script.end(), body.begin(), body.end());
    result.script.insert(result.script.end(), tail.begin(), tail.end());
    result.translated = translated_;
    result.kept = kept_;
    return result;
  }

 private:
  // ---- reading ----

  static std::string strip(const std::string& line) {
    // Only leading blanks go. Trailing ones are part of what echo prints and set stores.
    std::size_t s = 0;
    while (s < line.size() && is_blank(line[s])) ++s;
    return line.substr(s);
  }

  // The "(" not closed in a text, quotes and carets minded.
  static int open_parentheses(std::string_view text) {
    // A closing parenthesis without a partner does not count below zero, so in "a ) (" the last
    // one is still seen as open. Inside quotes neither parentheses nor carets mean anything.
    int open = 0;
    bool in_quotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '"') in_quotes = !in_quotes;
      if (in_quotes) continue;
      if (text[i] == '^') ++i;
      else if (text[i] == '(') ++open;
      else if (text[i] == ')' && open > 0) --open;
    }
    return open;
  }

  // Labels and comments are settled first and take one physical line. Other lines grow by caret
  // continuations, then by the lines of an open block, until they can be parsed as a whole.
  void read_logical_lines() {
    for (std::size_t i = 0; i < lines_.size();) {
      LogicalLine line;
      line.first = i;
      line.text = strip(lines_[i]);
      if (line.text.starts_with(":")) {
        const std::string name = label_word(line.text.substr(1));
        if (line.text.starts_with("::") || name.empty()) {
          // A second colon, or a colon with no usable word behind it, makes a line that no goto
          // can reach, so it becomes a remark.
          line.is_comment = true;
        } else {
          line.is_label = true;
          line.label = name;
        }
        logical_.push_back(std::move(line));
        ++i;
        continue;
      }
      // A line that ends with a caret goes on in the next one.
      while (line.text.ends_with("^") && i + line.count < lines_.size()) {
        // The caret and the next line's leading blanks vanish in the join: "echo a^" followed by "
        // b" reads "echo ab".
        line.text.pop_back();
        line.text += strip(lines_[i + line.count]);
        ++line.count;
      }
      // The whole text is parsed again after each line added. The loop ends when the block is
      // closed or the input runs out; in the latter case the line stays unparsed and is kept with
      // its reason.
      for (;;) {
        bool incomplete = false;
        line.commands.clear();
        line.parsed = parse_line(line.text, line.commands, line.reason, incomplete);
        // A line refused before its block was read: the block is kept with it.
        if (!line.parsed && !incomplete) incomplete = open_parentheses(line.text) > 0;
        if (!incomplete || i + line.count >= lines_.size()) break;
        line.text += "\n" + strip(lines_[i + line.count]);
        ++line.count;
      }
      i += line.count;
      logical_.push_back(std::move(line));
    }
  }

  // What the whole file holds: the names it sets, its labels, the constant
  // lists, whether it uses arguments.
  void survey() {
    // This has to run before anything is written: a goto may name a later label, a value may be
    // set further down, and a call or endlocal anywhere changes what earlier statements become.
    int setlocals = 0;
    bool first_command = true;
    for (std::size_t i = 0; i < logical_.size(); ++i) {
      LogicalLine& line = logical_[i];
      if (line.is_label) {
        const std::string label = script_label(line.label);
        // The key is lowered because cmd finds labels without regard to case, so :Top and :TOP
        // share one entry.
        auto& places = labels_[to_lower_ascii(line.label)];
        std::string name = label;
        // A repeated label gets a number: a second ":a" becomes "a@2". This cannot meet another
        // batch label, as script_label() refuses names with "@".
        if (!places.empty()) name += "@" + std::to_string(places.size() + 1);
        places.push_back({i, name});
        continue;
      }
      if (line.is_comment) continue;
      const std::string lower_text = to_lower_ascii(line.text);
      // One mention turns delayed expansion on for the whole file, whichever line it stands on.
      if (lower_text.find("enabledelayedexpansion") != std::string::npos) delayed_ = true;
      // The raw text is scanned before the check for a parsed line, so arguments used in refused
      // lines count as well.
      for (std::size_t k = 0; k + 1 < line.text.size(); ++k) {
        if (line.text[k] != '%') continue;
        const char next = line.text[k + 1];
        if (next == '%') {
          // Steps over the second "%", so that "%%1" is not read as the first argument.
          ++k;
          continue;
        }
        // The highest argument in use decides how many variables each call sets and keeps: a file
        // that mentions only %3 still needs %1 to %3.
        if (next >= '1' && next <= '9') max_argument_ = std::max(max_argument_, next - '0');
        if (next == '~' && k + 2 < line.text.size() && line.text[k + 2] >= '1' && line.text[k + 2] <= '9') {
          uses_unquoted_ = true;
          max_argument_ = std::max(max_argument_, line.text[k + 2] - '0');
        }
        if (next == '*') uses_all_ = true;
      }
      // A refused line becomes Shell text, so what it would set does not count as set by the
      // script.
      if (!line.parsed) continue;
      if (first_command && !line.commands.empty()) {
        first_command = false;
        const Command& c = line.commands.front();
        // Only the file's first parsed command decides this. A file without commands leaves the
        // flag false and gets no remark.
        echo_on_ = !(c.kind == Command::Kind::kSimple && command_word(c.text) == "echo" &&
                     to_lower_ascii(trim_name(argument(c.text, 4))) == "off");
      }
      each_simple(line.commands, [&](const std::string& text) {
        const std::string word = command_word(text);
        if (word == "setlocal") ++setlocals;
        if (word == "endlocal") has_endlocal_ = true;
        // A shift moves values down from %9, so all nine variables must exist even if the file
        // mentions only %1.
        if (word == "shift") max_argument_ = 9;
        if (word == "call") has_calls_ = true;
        for (const std::string& name : set_targets(text))
          if (!name.empty()) {
            assigned_.insert(name);
            // Assignments inside ifs and loops count too. known_list() trusts a value only when
            // this count is exactly one.
            assignment_count_[name] += 1;
          }
      });
      // A `set name=text` of the top level with a text of its own: its value
      // is known for the lists of later for commands.
      if (line.commands.size() == 1 && line.commands.front().kind == Command::Kind::kSimple) {
        const std::string& text = line.commands.front().text;
        const auto targets = set_targets(text);
        const std::string option = to_lower_ascii(argument(text, 3).substr(0, 2));
        // A calculated or typed value is not the text behind the equals sign, so /a and /p give no
        // candidate.
        if (targets.size() == 1 && option != "/a" && option != "/p") {
          std::string_view rest = argument(text, 3);
          if (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
          // set_targets() has returned a name, which means an equals sign exists here and the
          // search cannot fail.
          std::string value(rest.substr(rest.find('=') + 1));
          if (argument(text, 3).starts_with("\"") && value.ends_with("\"")) value.pop_back();
          // Text with "%", "!" or "^" would change when expanded and is therefore no constant. The
          // logical line number is stored so that a list can tell whether the assignment comes
          // before it.
          if (value.find_first_of("%!^") == std::string::npos) constant_candidates_[targets.front()] = {i, value};
        }
      }
    }
    many_setlocals_ = setlocals > 1;
    // A file that uses %* alone gets one argument variable as well, so the header's remark about
    // arguments appears for it too.
    if (max_argument_ == 0 && (uses_unquoted_ || uses_all_)) max_argument_ = 1;
  }

  // ---- the header and the routines ----

  std::vector<std::string> header() {
    std::vector<std::string> lines;
    lines.push_back("REM Translated from a batch file by bat2vx --translate.");
    if (echo_on_)
      lines.push_back("REM The batch file does not begin with @echo off: cmd shows its commands, the script does not.");
    if (max_argument_ > 0)
      lines.push_back("REM %1 to %9 start empty: a script is given no arguments.");
    if (variables_.size() > 497)
      lines.push_back("REM More than 497 variables: the script cannot declare them all.");
    std::string dec;
    for (const std::string& name : variables_) {
      const std::string item = "[" + name + "]";
      // The extra 1 is the comma. A name that would pass the limit opens a new DEC, so no name is
      // ever divided between two lines.
      if (!dec.empty() && dec.size() + item.size() + 1 > kLineLimit) {
        lines.push_back(dec);
        dec.clear();
      }
      dec += dec.empty() ? "DEC " + item : "," + item;
    }
    if (!dec.empty()) lines.push_back(dec);
    // A literal is bounded by apostrophes and cannot contain one, so texts with an apostrophe are
    // joined around this variable.
    if (uses_quote_) lines.push_back("LET [@q]='");
    // CALCVAR is used even for a constant zero because the depth is compared with texts such as '
    // 0'. A LET of 0 would store it without the leading blank and the comparisons would fail.
    if (has_calls_) lines.push_back("CALCVAR [@depth]='0'+'0'");
    return lines;
  }

  void finish() {
    if (!has_calls_) {
      // Without this the end of the body would run on into the digit routine. With no routine
      // behind it, the script simply ends.
      if (number_sites_ > 0) line("HALT");
    } else {
      // Written whenever the file contains a call, because go_to() then sends :eof to @eof even if
      // no call could be translated.
      return_routine();
      if (!call_sites_.empty()) call_routine();
    }
    if (number_sites_ > 0) number_routine();
  }

  // The blank belongs to the value: a depth of 1 is stored as ' 1', since it comes from CALCVAR.
  std::string depth_text(int depth) { return "' " + std::to_string(depth) + "'"; }

  // The arguments one call keeps: %1.., %~1.., %*.
  std::vector<std::string> argument_names() {
    // With two arguments and %~1 in use this gives @a1, @u1, @a2 and @u2, then @all if %* occurs.
    // Saving, restoring and setting all walk this one list and therefore agree on the names.
    std::vector<std::string> names;
    for (int i = 1; i <= max_argument_; ++i) {
      names.push_back(argument_variable(i));
      if (uses_unquoted_) names.push_back(argument_variable(i, true));
    }
    if (uses_all_) names.push_back(kAllArguments);
    return names;
  }

  // goto :eof and the end of the file: back behind the call, or the end.
  void return_routine() {
    // The end of the body falls straight into this label, so running off the end of the file acts
    // like goto :eof.
    line("%@eof");
    line("IF [" + use("@depth") + "]=' 0' HALT");
    // Names are fixed text in a script, so a saved value cannot be picked by number: there is one
    // group of IFs per depth, and only the group of the current depth acts.
    for (int d = 1; d <= kCallDepth; ++d) {
      line("IF [@depth]=" + depth_text(d) + " LET [" + use("@c") + "]=[" + use("@ret" + std::to_string(d)) + "]");
      for (const std::string& a : argument_names())
        line("IF [@depth]=" + depth_text(d) + " LET [" + use(a) + "]=[" + use("@s" + std::to_string(d) + "." + a) + "]");
    }
    // Lowered only after the restores, which compare against the depth of the call being left. A
    // return from depth 1 reads @ret1, sets the depth to ' 0' and then jumps to that call's @r
    // label.
    line("CALCVAR [@depth]=[@depth]-'1'");
    for (std::size_t k = 1; k <= call_sites_.size(); ++k)
      line("IF [@c]='" + std::to_string(k) + "' GOTO @r" + std::to_string(k));
    line("HALT");
  }

  // call :label: the caller's place and arguments kept, the new ones set.
  void call_routine() {
    // call() has already put the site number into [@c] and the new arguments into the @n variables
    // before it jumps here.
    line("%@call");
    // Raised first, so the caller's state is stored under the new depth: the first call takes the
    // depth from ' 0' to ' 1' and saves into @ret1.
    line("CALCVAR [@depth]=[@depth]+'1'");
    // Checked before anything is saved, as there are no variables for a ninth level.
    line("IF [@depth]=" + depth_text(kCallDepth + 1) + " ECHOLN Calls nested too deeply for the translated script.");
    line("IF [@depth]=" + depth_text(kCallDepth + 1) + " HALT");
    for (int d = 1; d <= kCallDepth; ++d) {
      // The site has to be kept per depth because a nested call overwrites [@c].
      line("IF [@depth]=" + depth_text(d) + " LET [@ret" + std::to_string(d) + "]=[@c]");
      for (const std::string& a : argument_names())
        line("IF [@depth]=" + depth_text(d) + " LET [@s" + std::to_string(d) + "." + a + "]=[" + a + "]");
    }
    // The new arguments replace the old ones only after those are saved, or the caller would get
    // its callee's arguments back.
    for (const std::string& a : argument_names()) line("LET [" + a + "]=[" + use("@n" + a.substr(1)) + "]");
    // Sites are numbered from 1 in the script and from 0 in the vector.
    for (std::size_t k = 0; k < call_sites_.size(); ++k)
      line("IF [@c]='" + std::to_string(k + 1) + "' GOTO " + call_sites_[k]);
    line("HALT");
  }

  // [@n] (a whole number as CALCVAR leaves it) into [@nt], its text as cmd
  // writes it: no leading blank. Digits are taken off with the rounding of
  // single precision: adding and taking away 1.5 * 2^23 rounds to a whole
  // number.
  void number_routine() {
    line("%@num");
    line("LINKVAR [" + use("@nt") + "]=''+''");
    // The sign is taken before the digits, since the loop below works on the magnitude; the minus
    // is put back at the end.
    line("CALCVAR [" + use("@nsign") + "]=[@n]*'1E+38'*'1E+38'");
    line("IF [@nsign]=" + std::string(kNegativeSign) + " CALCVAR [@n]='0'-[@n]");
    line("%@num.digit");
    // For 47: 4.7 rounds to 5 and 5*-10+47 is -3. A negative rest means the quotient was rounded
    // up, so the rest becomes 7 and the quotient 4. The 7 is written and the next pass puts the 4
    // before it.
    line("CALCVAR [" + use("@nq") + "]=[@n]/'10'+'12582912'-'12582912'");
    line("CALCVAR [" + use("@nr") + "]=[@nq]*'-10'+[@n]");
    line("CALCVAR [" + use("@ns") + "]=[@nr]*'1E+38'*'1E+38'");
    // Both corrections test [@ns], the sign taken beforehand, because the first of them already
    // changes [@nr].
    line("IF [@ns]=" + std::string(kNegativeSign) + " CALCVAR [@nr]=[@nr]+'10'");
    line("IF [@ns]=" + std::string(kNegativeSign) + " CALCVAR [@nq]=[@nq]-'1'");
    for (int d = 0; d <= 9; ++d)
      line("IF [@nr]=' " + std::to_string(d) + "' LINKVAR [@nt]='" + std::to_string(d) + "'+[@nt]");
    line("LET [@n]=[@nq]");
    // The test stands behind the digit, so zero goes through once and yields "0" instead of an
    // empty text.
    line("IF NOT [@n]=' 0' GOTO @num.digit");
    line("IF [@nsign]=" + std::string(kNegativeSign) + " LINKVAR [@nt]='-'+[@nt]");
    for (int k = 1; k <= number_sites_; ++k)
      line("IF [@nret]='" + std::to_string(k) + "' GOTO @n" + std::to_string(k));
    line("HALT");
  }

  // ---- writing ----

  void line(std::string text) { out_->push_back(std::move(text)); }

  // Mentions a variable and hands its name back, so it can be called inside the text of a
  // statement. The first mention fixes its place in the DEC lines; a name written without it has
  // to be declared elsewhere.
  std::string use(const std::string& name) {
    if (declared_.insert(name).second) variables_.push_back(name);
    return name;
  }

  // All kinds share one counter, so the numbers in generated labels do not repeat: @if1 is
  // followed by @fi2.
  std::string label(const std::string& kind) { return "@" + kind + std::to_string(++label_count_); }

  // The operands of a text, each literal in pieces a line can hold.
  std::vector<Operand> operands(const Pieces& pieces) {
    std::vector<Operand> out;
    for (const Piece& piece : pieces) {
      if (piece.is_variable) {
        out.push_back({true, use(piece.text)});
        continue;
      }
      std::size_t start = 0;
      while (start < piece.text.size()) {
        const std::size_t quote = piece.text.find('\'', start);
        // A piece ends at the next apostrophe, the end of the text or the length limit, whichever
        // comes first. The text "it's " gives 'it', [@q] and 's '.
        const std::size_t end = std::min(quote == std::string::npos ? piece.text.size() : quote, start + kLiteralChunk);
        // An apostrophe at the start of the rest leaves nothing before it, and no empty operand is
        // written for that.
        if (end > start) out.push_back({false, piece.text.substr(start, end - start)});
        if (end == quote) {
          uses_quote_ = true;
          out.push_back({true, use("@q")});
          start = end + 1;
        } else {
          start = end;
        }
      }
    }
    return out;
  }

  static std::string operand_text(const Operand& o) { return o.is_variable ? "[" + o.text + "]" : "'" + o.text + "'"; }

  // LINKVAR lines that leave the text in `target`.
  void link(const std::string& target, const Pieces& pieces) {
    std::vector<Operand> ops = operands(pieces);
    use(target);
    // When the text takes several statements, the first one would overwrite the target before a
    // later one reads it. Such a text is built in @t and copied over at the end.
    const bool reads_target = std::any_of(ops.begin(), ops.end(), [&](const Operand& o) { return o.is_variable && o.text == target; });
    std::string joined;
    for (const Operand& o : ops) joined += operand_text(o) + "+";
    if (joined.size() + target.size() + 12 > kLineLimit && reads_target) {
      link("@t", pieces);
      line("LET [" + target + "]=[@t]");
      return;
    }
    while (ops.size() < 2) ops.push_back({false, ""});
    // A LINKVAR needs two operands: one alone is joined to ''.
    std::string statement = "LINKVAR [" + target + "]=";
    int in_statement = 0;
    for (const Operand& o : ops) {
      const std::string text = operand_text(o);
      // A statement takes at least one operand before it can be closed, so the loop always moves
      // on.
      if (in_statement > 0 && statement.size() + text.size() + 1 > kLineLimit) {
        line(in_statement == 1 ? statement + "+''" : statement);
        // The next statement begins with what the target holds so far, and that counts as its
        // first operand.
        statement = "LINKVAR [" + target + "]=[" + target + "]";
        in_statement = 1;
      }
      statement += (in_statement > 0 ? "+" : "") + text;
      ++in_statement;
    }
    line(in_statement == 1 ? statement + "+''" : statement);
  }

  // A variable that holds the text: the one variable it is, or `temp`.
  std::string text_variable(const Pieces& pieces, const std::string& temp) {
    // A lone variable is used directly and costs no statement. The caller gets the original, not a
    // copy, and should only read it.
    if (pieces.size() == 1 && pieces.front().is_variable) return use(pieces.front().text);
    link(temp, pieces);
    return temp;
  }

  // True when LET can store the text as it is in both programs.
  static bool plain_literal(const std::string& text) {
    // A text that begins with "[" would be read as a variable, and one that ends in a blank would
    // lose it. Empty, long or tabbed texts also go through LINKVAR, where apostrophes mark their
    // bounds.
    return !text.empty() && text.front() != '[' && text.back() != ' ' && text.size() < kLineLimit &&
           text.find('\t') == std::string::npos;
  }

  // Picks the shortest form that preserves the value: LET from one variable, LET from plain text,
  // or LINKVAR. An empty value takes the last way and becomes ''+''.
  void assign(const std::string& target, const Pieces& pieces) {
    use(target);
    std::string text;
    if (pieces.size() == 1 && pieces.front().is_variable) {
      line("LET [" + target + "]=[" + use(pieces.front().text) + "]");
    } else if (literal_text(pieces, &text) && plain_literal(text)) {
      line("LET [" + target + "]=" + text);
    } else {
      link(target, pieces);
    }
  }

  void print(const Pieces& pieces, bool line_end) {
    std::string text;
    if (literal_text(pieces, &text)) {
      // An empty text still ends the line when a line end is wanted; as a prompt it writes nothing
      // at all.
      if (text.empty()) {
        if (line_end) line("ECHOLN.");
        return;
      }
      if (plain_literal(text)) {
        line((line_end ? "ECHOLN " : "ECHO ") + text);
        return;
      }
    }
    // Reached by texts with variables and by literals that cannot stand bare, such as the pause
    // prompt with its trailing blank, which is built in @t first.
    line((line_end ? "ECHOLN [" : "ECHO [") + text_variable(pieces, "@t") + "]");
  }

  // ---- lines ----

  void translate(std::size_t index) {
    LogicalLine& l = logical_[index];
    if (l.is_label) {
      const std::string name = script_label(l.label);
      if (name.empty()) {
        keep(l, "the label \"" + l.label + "\" cannot be a script label");
        return;
      }
      // Several labels may share this key, so the entry is found by its line and each place gets
      // its own numbered name.
      for (const auto& place : labels_[to_lower_ascii(l.label)])
        if (place.index == index) line("%" + place.name);
      translated_ += 1;
      return;
    }
    if (l.is_comment) {
      // The minimum matters for a lone ":", which is shorter than the two characters taken off and
      // would otherwise make substr throw.
      const std::string text(trim_name(l.text.substr(std::min<std::size_t>(2, l.text.size()))));
      line(text.empty() ? "REM" : "REM " + text);
      translated_ += 1;
      return;
    }
    if (l.text.empty() || (l.parsed && l.commands.empty())) {
      // Empty lines leave no statement but count as translated, so the totals cover every input
      // line.
      translated_ += static_cast<long>(l.count);
      return;
    }
    if (!l.parsed) {
      keep(l, l.reason);
      return;
    }
    // The statements are gathered apart. If a later command of the line fails, none of them
    // reaches the script and the original line is kept as a whole.
    std::vector<std::string> lines;
    std::vector<std::string>* outer = out_;
    out_ = &lines;
    // Cleared for each line because fail() keeps only the first reason, and because go_to() and
    // call() read an empty reason as a missing label.
    reason_.clear();
    // Label searches and constant lists compare against this position, so it must be set before
    // the commands are translated.
    current_ = index;
    ExpandScope scope = base_scope();
    // The copies are written into the line's own list ahead of its commands, and the scope points
    // at this local map until they are done.
    const std::map<std::string, std::string> snapshots = take_snapshots(l);
    scope.snapshots = &snapshots;
    const bool ok = commands(l.commands, scope);
    // The output goes back to the body before keep() or the copying below writes to it.
    out_ = outer;
    if (!ok) {
      keep(l, reason_);
      return;
    }
    for (std::string& s : lines) line(std::move(s));
    translated_ += static_cast<long>(l.count);
  }

  void keep(const LogicalLine& l, const std::string& reason) {
    line("REM Not translated: " + reason + ".");
    for (std::size_t k = 0; k < l.count; ++k) {
      // The input lines are used, not the joined text, so a continued or block line appears in its
      // original pieces, one Shell statement for each.
      std::string text = strip(lines_[l.first + k]);
      if (text.starts_with("@")) text = strip(text.substr(1));
      // Empty lines inside a block give no statement, yet they are part of the count added below.
      if (text.empty()) continue;
      // A "[" behind the keyword would make it a variable's name: a blank
      // before it, which the command interpreter passes over, keeps it text.
      line((text.starts_with("[") ? "Shell  " : "Shell ") + text);
    }
    kept_ += static_cast<long>(l.count);
  }

  ExpandScope base_scope() {
    ExpandScope scope;
    scope.assigned = &assigned_;
    scope.delayed = delayed_;
    return scope;
  }

  // cmd expands %name% when it reads the line: a name the line changes and
  // reads is read from a copy taken first.
  std::map<std::string, std::string> take_snapshots(const LogicalLine& l) {
    std::map<std::string, std::string> snapshots;
    int simple = 0;
    std::set<std::string> changed;
    each_simple(l.commands, [&](const std::string& text) {
      ++simple;
      for (const std::string& name : set_targets(text)) changed.insert(name);
    });
    bool loops = false;
    for (const Command& c : l.commands) loops = loops || c.kind == Command::Kind::kFor;
    // One command reads its values before it writes, so "set a=%a%x" needs no copy. A loop at the
    // top of the line repeats its command and needs one even then.
    if (simple < 2 && !loops) return snapshots;
    for (const std::string& name : percent_names(l.text)) {
      if (!changed.contains(name)) continue;
      const std::string copy = "@p." + name;
      // In "set n=2& echo %n%" cmd prints the old n. The echo therefore reads [@p.n], filled
      // before the set changes [n].
      line("LET [" + use(copy) + "]=[" + use(name) + "]");
      snapshots[name] = copy;
    }
    return snapshots;
  }

  bool fail(std::string why) {
    // The first reason wins: it is the closest to the cause, and callers further out may fail
    // again with a more general one.
    if (reason_.empty()) reason_ = std::move(why);
    return false;
  }

  bool expand_text(std::string_view text, const ExpandScope& scope, Pieces& out, bool carets = true) {
    std::string why;
    if (!expand(text, scope, out, why, carets)) return fail(why);
    return true;
  }

  // Stops at the first command that fails; the caller then drops what was written. A group adds
  // nothing of its own, so its commands are written in place.
  bool commands(const std::vector<Command>& list, const ExpandScope& scope) {
    for (const Command& c : list) {
      bool ok = true;
      switch (c.kind) {
        case Command::Kind::kSimple: ok = simple(c.text, scope); break;
        case Command::Kind::kIf: ok = if_command(c, scope); break;
        case Command::Kind::kFor: ok = c.counting ? counting_for(c, scope) : list_for(c, scope); break;
        case Command::Kind::kGroup: ok = commands(c.body, scope); break;
      }
      if (!ok) return false;
    }
    return true;
  }

  // The lines `list` becomes, apart.
  bool lines_of(const std::vector<Command>& list, const ExpandScope& scope, std::vector<std::string>& out) {
    // The previous list is saved and restored, so an if inside an if collects its parts without
    // disturbing the outer one.
    std::vector<std::string>* outer = out_;
    out_ = &out;
    const bool ok = commands(list, scope);
    out_ = outer;
    return ok;
  }

  // ---- if ----

  // The condition as IF writes it ("[a]='x'"); `constant` set when it is
  // known now (both sides literal), with its value in `holds`.
  bool condition(const Command& c, const ExpandScope& scope, std::string& text, bool& constant, bool& holds) {
    // There are three outcomes: false refuses the line, constant says that the answer is already
    // in holds, and otherwise text carries the test for the script.
    constant = false;
    if (c.defined_test) {
      // The text written for "defined" asks whether the value is empty, the opposite of the
      // question; if_command() turns it round.
      const std::string name = script_name(c.left);
      if (name.empty() || !assigned_.contains(name))
        return fail("if defined " + c.left + " asks the environment, which a script cannot read");
      text = "[" + use(name) + "]=''";
      return true;
    }
    Pieces left, right;
    if (!expand_text(c.left, scope, left) || !expand_text(c.right, scope, right)) return false;
    // "a"=="b": equal exactly when the texts inside the quotes are.
    auto quoted = [](const Pieces& p) {
      // Both outer quotes must be literal characters. A single quote mark alone is not a pair, so
      // a lone piece needs at least two characters.
      return !p.empty() && !p.front().is_variable && p.front().text.starts_with("\"") && !p.back().is_variable &&
             p.back().text.ends_with("\"") && !(p.size() == 1 && p.front().text.size() < 2);
    };
    // Quotes come off only when both sides have them, since cmd compares them as characters and
    // "a" is not equal to a.
    if (quoted(left) && quoted(right)) {
      for (Pieces* p : {&left, &right}) {
        p->front().text.erase(0, 1);
        p->back().text.pop_back();
        // Removing the quotes can leave empty pieces: "%x%" becomes the single piece x, which can
        // then be compared directly instead of being built in @l.
        std::erase_if(*p, [](const Piece& x) { return !x.is_variable && x.text.empty(); });
      }
    }
    std::string lt, rt;
    if (literal_text(left, &lt) && literal_text(right, &rt)) {
      constant = true;
      holds = lt == rt;
      return true;
    }
    // The script's IF is written with a variable on its left. Equality reads the same both ways,
    // so 1==%1 becomes [@a1]='1'.
    if (literal_text(left) || !(left.size() == 1 && left.front().is_variable)) {
      if (right.size() == 1 && right.front().is_variable) std::swap(left, right);
    }
    const std::string first = text_variable(left, "@l");
    std::string second;
    // A short literal without an apostrophe can stand in the IF itself. Anything else is built in
    // @r, apart from @l, as both sides may need building at once.
    if (literal_text(right, &rt) && rt.find('\'') == std::string::npos && rt.size() < kLiteralChunk)
      second = "'" + rt + "'";
    else
      second = "[" + text_variable(right, "@r") + "]";
    text = "[" + first + "]=" + second;
    return true;
  }

  static bool guardable(const std::string& statement) {
    // A label, a REM or a DEC does not work as the statement behind an IF and has to be written on
    // a line of its own.
    const std::string keyword = to_lower_ascii(statement.substr(0, 3));
    return !statement.starts_with("%") && keyword != "rem" && keyword != "dec";
  }

  bool if_command(const Command& c, const ExpandScope& scope) {
    std::string cond;
    bool constant = false, holds = false;
    // Statements that build @l or @r are written during this call, ahead of the IF that reads them
    // and of both parts.
    if (!condition(c, scope, cond, constant, holds)) return false;
    // "defined" holds when the value is not empty: the test is the other way.
    const bool negate = c.negate != c.defined_test;
    // Only the part that applies is translated, so a command without translation in the other part
    // does not refuse the line.
    if (constant) return commands((holds != c.negate) ? c.then_part : c.else_part, scope);
    std::vector<std::string> then_lines, else_lines;
    if (!lines_of(c.then_part, scope, then_lines) || !lines_of(c.else_part, scope, else_lines)) return false;
    const std::string test = negate ? "IF NOT " + cond : "IF " + cond;
    const std::string opposite = negate ? "IF " + cond : "IF NOT " + cond;
    // The short form needs exactly one statement and no else part. Longer parts are jumped around
    // with labels.
    if (else_lines.empty() && then_lines.size() == 1 && guardable(then_lines.front())) {
      line(test + " " + then_lines.front());
      return true;
    }
    if (then_lines.empty() && else_lines.empty()) return true;
    const std::string skip = label("if");
    // The test is turned round to skip the first part: "if 1==%1 (echo a) else echo b" jumps to
    // @if1 when the values differ and otherwise runs on into the first echo.
    line(opposite + " GOTO " + skip);
    for (std::string& s : then_lines) line(std::move(s));
    if (else_lines.empty()) {
      line("%" + skip);
      return true;
    }
    const std::string end = label("fi");
    // Keeps the first part from running on into the else part.
    line("GOTO " + end);
    line("%" + skip);
    for (std::string& s : else_lines) line(std::move(s));
    line("%" + end);
    return true;
  }

  // ---- for ----

  // The list with the values of variables that are set once, earlier, to
  // a text of their own.
  bool known_list(const std::string& list, const ExpandScope& scope, std::string& out) {
    Pieces pieces;
    if (!expand_text(list, scope, pieces)) return false;
    out.clear();
    for (const Piece& p : pieces) {
      if (!p.is_variable) {
        out += p.text;
        continue;
      }
      // A value is usable only if its variable is set once in the file and not on a later line.
      // Another assignment could have changed it by the time the loop runs.
      auto it = constant_candidates_.find(p.text);
      if (it == constant_candidates_.end() || assignment_count_[p.text] != 1 || it->second.line > current_)
        return fail("the for list holds a value (" + p.text + ") known only when the batch file runs");
      out += it->second.value;
    }
    return true;
  }

  bool list_for(const Command& c, const ExpandScope& scope) {
    std::string list;
    if (!known_list(c.list, scope, list)) return false;
    // Splitting follows the expansion, so one variable can supply several items: with l set to "a
    // b", the list (%l%) runs twice.
    const std::vector<std::string> items = split_words(list);
    for (const std::string& item : items) {
      if (item.find_first_of("*?") != std::string::npos)
        return fail("the for list names files (" + item + "), which a script cannot list");
    }
    // A copy: letters of outer loops stay visible inside, and this loop's letter is gone after it.
    ExpandScope inner = scope;
    // The loop is unrolled: the body is written once per item with the letter replaced by its
    // text, so three items give three copies. An empty list writes nothing.
    for (const std::string& item : items) {
      inner.for_variables[c.letter] = {false, item};
      if (!commands(c.body, inner)) return false;
    }
    return true;
  }

  // A number of for /l as CALCVAR reads it: 'n' or [name].
  bool number_operand(const std::string& text, const ExpandScope& scope, std::string& out) {
    // The text is given a name to assign to, so the parser of set /a reads it with the same rules
    // for numbers and variables. The "v" is not used afterwards.
    std::vector<Assignment> parsed;
    std::string why;
    if (!parse_assignments("v=" + text, scope, parsed, why) || parsed.size() != 1)
      return fail(why.empty() ? "the numbers of for /l (" + text + ")" : why);
    out = expression(*parsed.front().value);
    return !out.empty();
  }

  bool counting_for(const Command& c, const ExpandScope& scope) {
    const std::vector<std::string> parts = split_words(c.list);
    if (parts.size() != 3) return fail("for /l needs start, step and end");
    std::string start, step, end;
    if (!number_operand(parts[0], scope, start) || !number_operand(parts[1], scope, step) ||
        !number_operand(parts[2], scope, end))
      return false;
    // The counter stays a number for the arithmetic, while the letter's variable holds the text
    // made from it. The loop number also makes the two labels unique.
    const std::string counter = use("@f" + std::to_string(++loop_count_));
    const std::string value = use(std::string("@for.") + c.letter);
    const std::string next = counter + ".next", done = counter + ".done";
    line("CALCVAR [" + counter + "]=" + start + "+'0'");
    line("%" + next);
    // The test is the sign of (counter-end)*step, which serves both directions. For (1,1,3) a
    // counter of 4 gives 1*1, and for (3,-1,1) a counter of 0 gives -1*-1; both are positive and
    // leave. At the end value itself the product is 0 and the body still runs.
    line("CALCVAR [" + use("@fd") + "]=[" + counter + "]-" + end);
    line("CALCVAR [@fd]=[@fd]*" + step + "*'1E+38'*'1E+38'");
    line("IF [@fd]=" + std::string(kPositiveSign) + " GOTO " + done);
    // Made anew on every pass before the body, because the body reads the letter as text without
    // CALCVAR's leading blank.
    number_text("[" + counter + "]", value);
    ExpandScope inner = scope;
    inner.for_variables[c.letter] = {true, value};
    if (!commands(c.body, inner)) return false;
    line("CALCVAR [" + counter + "]=[" + counter + "]+" + step);
    line("GOTO " + next);
    line("%" + done);
    return true;
  }

  // ---- numbers ----

  // The text of a whole number (an operand of CALCVAR) into `target`.
  void number_text(const std::string& number, const std::string& target) {
    // A variable operand is copied as it is. A literal goes through CALCVAR, because the digit
    // routine compares [@n] with texts in the form CALCVAR leaves.
    if (number.starts_with("[")) line("LET [" + use("@n") + "]=" + number);
    else line("CALCVAR [" + use("@n") + "]=" + number + "+'0'");
    const std::string site = std::to_string(++number_sites_);
    // Scripts have no return address, so the site number is left here and @num ends with one IF
    // for each site. The label below must carry the same number.
    line("LET [" + use("@nret") + "]=" + site);
    line("GOTO @num");
    line("%@n" + site);
    line("LET [" + use(target) + "]=[@nt]");
  }

  std::string temp() { return use("@x" + std::to_string(++temp_count_)); }

  static bool chained(const Expression& e) {
    using Kind = Expression::Kind;
    // A sum that folds to a constant is no chain: expression() writes it as one literal operand.
    return (e.kind == Kind::kAdd || e.kind == Kind::kSubtract || e.kind == Kind::kMultiply) && !fold(e);
  }

  // The operands of + - * taken left to right as one CALCVAR takes them
  // ("[a]+'2'*[@x1]"): a result kept in a single-precision number rather
  // than in text of seven digits between the steps. The right operands'
  // own lines come first.
  std::string chain(const Expression& e) {
    const char op = e.kind == Expression::Kind::kAdd ? '+' : e.kind == Expression::Kind::kSubtract ? '-' : '*';
    // Written first, because the statements for the right operand must stand before the CALCVAR
    // that uses its result.
    const std::string right = expression(*e.right);
    if (!chained(*e.left)) return expression(*e.left) + op + right;
    std::string left = chain(*e.left);
    // What has been joined so far is a complete left-hand result, so moving it into a temporary
    // does not change the order of the calculation.
    if (left.size() + right.size() > kLineLimit / 2) {  // a long chain in steps
      const std::string t = temp();
      line("CALCVAR [" + t + "]=" + left);
      left = "[" + t + "]";
    }
    return left + op + right;
  }

  // CALCVAR lines for an expression; its operand ("'5'", "[@x1]").
  std::string expression(const Expression& e) {
    using Kind = Expression::Kind;
    // A part without variables is calculated now: 6*7 costs no statement and comes back as '42'.
    if (auto value = fold(e)) return "'" + std::to_string(*value) + "'";
    switch (e.kind) {
      case Kind::kNumber: return "'" + std::to_string(e.number) + "'";
      case Kind::kVariable: return "[" + use(e.variable) + "]";
      case Kind::kNegate: {
        const std::string a = expression(*e.left), t = temp();
        line("CALCVAR [" + t + "]='0'-" + a);
        return "[" + t + "]";
      }
      case Kind::kAdd:
      case Kind::kSubtract:
      case Kind::kMultiply: {
        // The result's name is taken before the operands are written, so it has the lower number
        // although its statement comes last.
        const std::string t = temp();
        line("CALCVAR [" + t + "]=" + chain(e));
        return "[" + t + "]";
      }
      case Kind::kDivide:
      case Kind::kModulo: {
        // cmd divides whole numbers toward zero. The quotient rounded to the
        // nearest is one too far from zero when the remainder's sign is not
        // the dividend's.
        const std::string a = expression(*e.left), b = expression(*e.right);
        // For 18/5 the quotient 3.6 rounds to 4 and the rest is 18-20=-2. Its sign differs from
        // that of 18, and 18*5 is positive, so 1 is taken off and 3 remains. For 17/5 the rounded
        // 3 leaves 2 and nothing is corrected.
        const std::string q = temp(), r = temp(), p = temp(), s = temp();
        line("CALCVAR [" + q + "]=" + a + "/" + b + "+'12582912'-'12582912'");
        line("CALCVAR [" + r + "]=[" + q + "]*" + b + "*'-1'+" + a);
        line("CALCVAR [" + p + "]=[" + r + "]*" + a + "*'1E+38'*'1E+38'");
        line("CALCVAR [" + s + "]=" + a + "*" + b + "*'1E+38'*'1E+38'");
        // The sign of dividend times divisor tells which way zero lies: a positive quotient is
        // lowered, a negative one raised. For -18/5 the rounded -4 becomes -3.
        line("IF [" + p + "]=" + kNegativeSign + " IF [" + s + "]=" + kPositiveSign + " CALCVAR [" + q + "]=[" + q + "]-'1'");
        line("IF [" + p + "]=" + kNegativeSign + " IF [" + s + "]=" + kNegativeSign + " CALCVAR [" + q + "]=[" + q + "]+'1'");
        if (e.kind == Kind::kDivide) return "[" + q + "]";
        // The first remainder belonged to the uncorrected quotient, so it is calculated again:
        // 18-3*5 gives 3.
        line("CALCVAR [" + r + "]=[" + q + "]*" + b + "*'-1'+" + a);
        return "[" + r + "]";
      }
    }
    return {};
  }

  // ---- simple commands ----

  // Redirections to nul (">nul", "2>nul", ">nul 2>&1") are taken off;
  // `quiet` tells whether the command's output went there. Any other
  // redirection has no translation.
  bool redirections(std::string& text, bool& quiet) {
    // The text is replaced only on success; after a refusal it still holds the redirection.
    quiet = false;
    std::string out;
    bool in_quotes = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') in_quotes = !in_quotes;
      // A caret and the character it protects are copied together, so "^>" is not taken for a
      // redirection. The caret is left for the later expansion.
      if (c == '^' && !in_quotes && i + 1 < text.size()) {
        out += c;
        out += text[++i];
        continue;
      }
      if (in_quotes || (c != '>' && c != '<')) {
        out += c;
        continue;
      }
      if (c == '<') return fail("input redirected from a file (<), which a script cannot do");
      char stream = '1';
      // A digit names the stream only when it stands alone: in "echo a 2>nul" it is the error
      // stream and goes, while in "echo a2>nul" the 2 is part of the text.
      if (!out.empty() && (out.back() == '1' || out.back() == '2') && (out.size() == 1 || is_blank(out[out.size() - 2]))) {
        stream = out.back();
        out.pop_back();
      }
      std::size_t j = i + 1;
      // Appending to nul does the same as writing to it, so the second ">" is passed over.
      if (j < text.size() && text[j] == '>') ++j;
      if (text.compare(j, 2, "&1") == 0 || text.compare(j, 2, "&2") == 0) {
        i = j + 1;
        continue;
      }
      while (j < text.size() && is_blank(text[j])) ++j;
      std::size_t e = j;
      while (e < text.size() && !is_blank(text[e])) ++e;
      const std::string target = to_lower_ascii(text.substr(j, e - j));
      if (target != "nul")
        return fail("output redirected to a file (" + text.substr(i) + "), which the script's statements cannot do");
      // Only the normal output makes a command quiet. With 2>nul its text still appears.
      if (stream == '1') quiet = true;
      // One before the end of the target, as the loop adds 1 itself.
      i = e - 1;
    }
    while (!out.empty() && is_blank(out.back()) && quiet) out.pop_back();
    text = out;
    return true;
  }

  bool simple(const std::string& original, const ExpandScope& scope) {
    std::string text = original;
    const std::string word = command_word(text);
    // Handled before the redirections, because a ">" in a comment is only text.
    if (word == "rem") {
      // The comment as written behind "rem" and its one separator.
      std::string rest = text.size() > 4 ? text.substr(4) : "";
      while (!rest.empty() && is_blank(rest.back())) rest.pop_back();
      line(rest.empty() ? "REM" : "REM " + rest);
      return true;
    }
    bool quiet = false;
    if (!redirections(text, quiet)) return false;
    if (word == "echo") return echo(text, scope, quiet);
    if (quiet && word != "pause" && word != "cls" && word != "set" && word != "color" && word != "title")
      return fail("output redirected to nul from a command the translation does not know");
    // This is a view into the local text, so the text must not change from here on.
    const std::string_view rest = argument(text, word.size());
    const std::string rest_word = to_lower_ascii(trim_name(rest));
    if (word == "pause") {
      // The prompt stays on its line until the key is pressed, and the line end follows PAUSE.
      if (!quiet) print({{false, "Press any key to continue . . . "}}, false);
      line("PAUSE");
      if (!quiet) line("ECHOLN.");
      return true;
    }
    if (word == "cls" && rest_word.empty()) {
      if (!quiet) line("CLS 0");
      return true;
    }
    if (word == "color") return color(rest_word);
    if (word == "title") {
      line(("REM title " + std::string(trim_name(rest))));
      return true;
    }
    if (word == "setlocal" || word == "endlocal") return local(word == "setlocal");
    if (word == "set") return set(text, scope);
    if (word == "goto") return go_to(rest, scope);
    if (word == "call") return call(rest, scope);
    if (word == "exit") {
      // exit /b leaves only the current call, so it takes the way of goto :eof. A plain exit below
      // ends the script even inside a call.
      if (rest_word.starts_with("/b")) return go_to(":eof", scope);
      line("HALT");
      return true;
    }
    if (word == "shift" && rest_word.empty()) {
      // Going upward matters: %1 takes the value of %2 before %2 is overwritten. The last one
      // becomes empty, and %* is left as it was.
      for (int i = 1; i <= 9; ++i) {
        const Pieces next = i < 9 ? Pieces{{true, argument_variable(i + 1)}} : Pieces{};
        assign(argument_variable(i), next);
        if (uses_unquoted_) assign(argument_variable(i, true), i < 9 ? Pieces{{true, argument_variable(i + 1, true)}} : Pieces{});
      }
      return true;
    }
    if (word.empty()) return fail("a program named by a path or a variable's value: it runs through the shell");
    return fail(word + " is a command the script language does not have: it runs through the shell");
  }

  bool echo(const std::string& text, const ExpandScope& scope, bool quiet) {
    if (text.size() == 4) {
      if (!quiet) line("ECHOLN ECHO is off.");
      return true;
    }
    const char separator = text[4];
    // The keyword ends at a digit, so "echo2 x" arrives here as echo although it names another
    // command.
    if (std::isalnum(static_cast<unsigned char>(separator)))
      return fail(text.substr(0, text.find(' ')) + " is a command the script language does not have");
    // Exactly one separator is dropped and further blanks are printed, so "echo  a" shows one
    // blank before the a.
    std::string rest = text.substr(5);
    const std::string state = to_lower_ascii(trim_name(rest));
    // Only a blank separator makes this the switch; "echo.off" prints the word off.
    if (is_blank(separator) && state == "off") return true;
    if (is_blank(separator) && state == "on") {
      line("REM echo on: cmd shows each command from here on, the script does not.");
      return true;
    }
    if (is_blank(separator) && trim_name(rest).empty()) {
      if (!quiet) line("ECHOLN ECHO is off.");
      return true;
    }
    Pieces pieces;
    // Expanded even when nothing is printed, so a text without translation still refuses the line.
    if (!expand_text(rest, scope, pieces)) return false;
    if (!quiet) print(pieces, true);
    return true;
  }

  bool color(const std::string& argument_text) {
    if (argument_text.empty()) {
      line("BACK 0");
      line("TEXT 7");
      return true;
    }
    // Only lower-case letters are known here, which suffices because simple() passes the argument
    // lowered.
    auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1; };
    if (argument_text.size() > 2 || hex(argument_text.back()) < 0 || hex(argument_text.front()) < 0)
      return fail("color " + argument_text + " is no colour pair");
    // A single digit sets the foreground on background 0: color a gives BACK 0 and TEXT 10.
    const int background = argument_text.size() == 2 ? hex(argument_text[0]) : 0;
    const int foreground = hex(argument_text.back());
    if (background == foreground) return true;  // cmd refuses, changing nothing
    if (background > 7) return fail("color with a bright background (8 to F), which the console does not have");
    line("BACK " + std::to_string(background));
    line("TEXT " + std::to_string(foreground));
    return true;
  }

  bool local(bool begin) {
    if (many_setlocals_) return fail("setlocal more than once: only a single setlocal is translated");
    // Without an endlocal no old value is read again, so nothing has to be saved.
    if (!has_endlocal_) return true;  // the end of the batch file ends it unseen
    // The set comes from the survey of the whole file, so names first assigned after the setlocal
    // are saved and restored too.
    for (const std::string& name : assigned_) {
      if (begin) line("LET [" + use("@l." + name) + "]=[" + use(name) + "]");
      else line("LET [" + use(name) + "]=[" + use("@l." + name) + "]");
    }
    return true;
  }

  bool set(const std::string& text, const ExpandScope& scope) {
    std::string_view rest = argument(text, 3);
    const std::string option = to_lower_ascii(rest.substr(0, 2));
    if (option == "/a") {
      std::vector<Assignment> assignments;
      std::string why;
      if (!parse_assignments(argument(rest, 2), scope, assignments, why)) return fail(why);
      // The assignments are written in their order, so in "a=1,b=a+1" the second reads the new a.
      for (const Assignment& a : assignments) {
        temp_count_ = 0;
        if (auto value = fold(*a.value)) {
          // A value known now is stored as its digits and needs neither a calculation nor the
          // digit routine.
          assign(a.variable, {{false, std::to_string(*value)}});
          continue;
        }
        number_text(expression(*a.value), a.variable);
      }
      return true;
    }
    bool prompt = false;
    if (option == "/p") {
      prompt = true;
      rest = argument(rest, 2);
    }
    const bool quoted = !rest.empty() && rest.front() == '"';
    if (quoted) {
      rest.remove_prefix(1);
      // The last quote closes the assignment and what stands behind it is dropped. Without quotes
      // the value runs to the end of the line, trailing blanks included.
      const std::size_t last = rest.rfind('"');
      if (last != std::string_view::npos) rest = rest.substr(0, last);
    }
    const std::size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return fail("set without \"=\" shows variables, which a script cannot list");
    if (eq == 0) return fail("set with no name");
    const std::string name = script_name(rest.substr(0, eq));
    if (name.empty()) return fail("the variable name \"" + std::string(rest.substr(0, eq)) + "\" cannot be a script variable");
    Pieces value;
    if (!expand_text(rest.substr(eq + 1), scope, value)) return false;
    if (!prompt) {
      assign(name, value);
      return true;
    }
    // set /p: the prompt without a line end; an empty answer leaves the
    // variable as it was.
    print(value, false);
    line("INPUT [" + use("@in") + "]");
    line("IF NOT [@in]='' LET [" + use(name) + "]=[@in]");
    return true;
  }

  // The script label a goto or call at the current line reaches: cmd looks
  // from the next line on to the end, then from the top.
  bool target(std::string_view text, const ExpandScope& scope, std::string& out) {
    // False has two meanings, told apart by the reason: with a reason the line is refused, without
    // one the label does not exist.
    Pieces pieces;
    if (!expand_text(text, scope, pieces)) return false;
    std::string literal;
    if (!literal_text(pieces, &literal)) return fail("the label is a variable's value, known only when the batch file runs");
    const std::string word = label_word(literal);
    auto it = labels_.find(to_lower_ascii(word));
    if (it == labels_.end()) return false;
    if (script_label(word).empty()) return fail("the label \"" + word + "\" cannot be a script label");
    out = it->second.front().name;
    for (const auto& place : it->second)
      if (place.index > current_) {
        out = place.name;
        break;
      }
    return true;
  }

  bool go_to(std::string_view text, const ExpandScope& scope) {
    const std::string word = to_lower_ascii(label_word(text));
    // ":eof" is the end of the file; "eof" without its colon is a label.
    if (word == "eof" && trim_name(text).starts_with(":")) {
      // If the file has calls, the end may be a return, which only @eof can decide from the depth.
      line(has_calls_ ? "GOTO @eof" : "HALT");
      return true;
    }
    std::string name;
    if (!target(text, scope, name)) {
      if (!reason_.empty()) return false;
      line("REM The label " + word + " is missing: cmd ends the batch file here with a message.");
      // The script stops here just as the batch file would, so a missing label counts as
      // translated and not as refused.
      line("HALT");
      return true;
    }
    line("GOTO " + name);
    return true;
  }

  bool call(std::string_view text, const ExpandScope& scope) {
    if (!text.starts_with(":")) return fail("call starts another batch file or program through the command interpreter");
    // The label ends at the first blank; everything behind it belongs to the arguments.
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) ++end;
    std::string name;
    if (!target(text.substr(0, end), scope, name)) {
      if (!reason_.empty()) return false;
      return fail("call names the label " + std::string(text.substr(0, end)) + ", which is missing");
    }
    std::string_view args = text.substr(end);
    while (!args.empty() && is_blank(args.front())) args.remove_prefix(1);
    Pieces all;
    if (!expand_text(args, scope, all)) return false;
    const std::vector<Pieces> words = piece_words(all);
    // Arguments that are not given are set to empty, so the called part does not see values of an
    // earlier call. Words beyond the highest argument in use appear only in %*.
    for (int i = 1; i <= max_argument_; ++i) {
      const Pieces word = i <= static_cast<int>(words.size()) ? words[i - 1] : Pieces{};
      // The values wait in variables such as @na1 until the routine has saved the old ones.
      // Setting them directly would spoil "call :f %2 %1", whose second word reads the %1 just
      // replaced.
      assign("@n" + argument_variable(i).substr(1), word);
      if (uses_unquoted_) assign("@n" + argument_variable(i, true).substr(1), unquoted_pieces(word));
    }
    // Adding 1 to the constant skips its "@", which gives the same name that call_routine() forms
    // with substr(1).
    if (uses_all_) assign(std::string("@n") + (kAllArguments + 1), all);
    // Added before the number is taken, so the first call is site 1. The return label then follows
    // the jump directly.
    call_sites_.push_back(name);
    const std::string site = std::to_string(call_sites_.size());
    line("LET [" + use("@c") + "]=" + site);
    line("GOTO @call");
    line("%@r" + site);
    return true;
  }

  // The words of call's arguments; a variable's value stays within its word.
  static std::vector<Pieces> piece_words(const Pieces& pieces) {
    std::vector<Pieces> words;
    Pieces word;
    // The second flag tells whether a word has begun, so runs of separators make no empty words
    // while a pair of quotes with nothing inside still counts as one.
    bool in_quotes = false, open = false;
    for (const Piece& p : pieces) {
      if (p.is_variable) {
        // The value is not known yet and cannot be split, so a variable that holds blanks remains
        // one argument.
        append_piece(word, p);
        open = true;
        continue;
      }
      for (char c : p.text) {
        if (c == '"') in_quotes = !in_quotes;
        if (!in_quotes && (is_blank(c) || c == ',' || c == ';' || c == '=')) {
          if (open) words.push_back(word);
          word.clear();
          open = false;
          continue;
        }
        append_piece(word, {false, std::string(1, c)});
        open = true;
      }
    }
    if (open) words.push_back(word);
    return words;
  }

  static Pieces unquoted_pieces(Pieces word) {
    // The same test for a real pair of quotes as in condition(). The word was passed by value, so
    // the quoted form in the caller is untouched.
    if (!word.empty() && !word.front().is_variable && word.front().text.starts_with("\"") && !word.back().is_variable &&
        word.back().text.ends_with("\"") && !(word.size() == 1 && word.front().text.size() < 2)) {
      word.front().text.erase(0, 1);
      word.back().text.pop_back();
      std::erase_if(word, [](const Piece& x) { return !x.is_variable && x.text.empty(); });
    }
    return word;
  }

 private:
  struct LabelPlace {
    // A position among the logical lines. Places are added in file order, which lets target() stop
    // at the first one behind the current line.
    std::size_t index;
    std::string name;
  };
  struct KnownValue {
    std::size_t line;
    std::string value;
  };

  const std::vector<std::string>& lines_;
  std::vector<LogicalLine> logical_;
  // Where line() writes: the body, the tail, the list of one logical line or a part of an if.
  // Whoever redirects it has to set it back.
  std::vector<std::string>* out_ = nullptr;
  std::map<std::string, std::vector<LabelPlace>> labels_;
  std::set<std::string> assigned_;
  std::map<std::string, int> assignment_count_;
  std::map<std::string, KnownValue> constant_candidates_;
  // Keeps the order of first use for the DEC lines, while the set beside it answers whether a name
  // is already listed.
  std::vector<std::string> variables_;
  std::set<std::string> declared_;
  std::vector<std::string> call_sites_;  // the label each call reaches
  std::string reason_;
  std::size_t current_ = 0;
  long translated_ = 0, kept_ = 0;
  // Label and number-site counts run through the whole file, since repeating one would give two
  // places the same label.
  int label_count_ = 0, loop_count_ = 0, temp_count_ = 0, number_sites_ = 0;
  int max_argument_ = 0;
  bool uses_unquoted_ = false, uses_all_ = false, uses_quote_ = false;
  bool delayed_ = false, echo_on_ = false, has_endlocal_ = false, many_setlocals_ = false;
  bool has_calls_ = false;
};

}  // namespace

BatchTranslation translate_batch(const std::vector<std::string>& lines) {
  // The translator refers to the caller's lines but does not outlive this call, and a new one is
  // made each time because its counters are never reset as a whole.
  Translator translator(lines);
  return translator.run();
}

}  // namespace vx::batch
