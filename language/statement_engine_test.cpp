// Tests of the statement engine below the programs. A harness gives the
// engine a console without real time whose keys come from a pipe (typed
// keys in terminal mode, or lines as from a file), reads the screen back from
// the console's model and records SHELL lines. Each statement runs in both
// dialects side by side: as vxi hands it over (the whole statement text) and
// as a compiled program does (the text from the statement's operand column
// on, which is what the compiler writes into its record).
#include "language/statement_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_host.h"
#include "core/failure.h"

namespace vx {
namespace {

// What the console's keyboard is: typed keys (non-canonical, decoded,
// echoed by the line editor) or lines from a pipe.
enum class Keyboard { kPipe, kTerminal };

// The console's key mode switches the process's standard input: a terminal
// the tests were started from is kept out of its reach.
int null_fd() { return test_host::null_descriptor(); }

// The keys of one run: written into a pipe whose writing end is then closed,
// so that the console meets the end of input behind them.
class FedKeys {
 public:
  explicit FedKeys(std::string_view keys) : fd_(test_host::pipe_holding(std::string(keys))) {}
  ~FedKeys() { test_host::close_descriptor(fd_); }
  FedKeys(const FedKeys&) = delete;
  FedKeys& operator=(const FedKeys&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

Console::Options options(int in_fd, Keyboard keyboard) {
  Console::Options o;
  o.terminal_output = false;
  o.terminal_input = keyboard == Keyboard::kTerminal;
  o.color = false;
  o.out_fd = null_fd();
  o.in_fd = in_fd;
  o.real_time = false;
  return o;
}

// The statement's row, found by its keyword as both programs find it.
constexpr auto kKeywords = index_keywords(kStatements);
const StatementInfo& row_of(std::string_view statement) {
  const std::size_t k = find_keyword(kKeywords, statement);
  if (k == kStatements.size()) throw std::invalid_argument("no keyword: " + std::string(statement));
  return kStatements[k];
}

std::string outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::kNext: return "next";
    case Outcome::kJump: return "jump";
    case Outcome::kEnd: return "end";
    case Outcome::kGuarded: return "guarded";
    case Outcome::kMalformed: return "malformed";
  }
  return "?";
}

class EngineHarness {
 public:
  EngineHarness(const Dialect& dialect, std::string_view keys, Keyboard keyboard = Keyboard::kPipe)
      : keys_(keys),
        console_(options(keys_.fd(), keyboard)),
        engine_(console_, variables_, dialect,
                [this](const std::string& line) { commands_.push_back(line); }),
        compiled_(dialect.limited_scan) {
    variables_.set_builtin(VariableTable::kOwnName, "ownname", "PROG");
    variables_.set_builtin(VariableTable::kCommandLine, "cmdln", "A B");
    variables_.set_builtin(VariableTable::kCursorRow, "csrlin", "");
  }

  /// Carries out one statement text (keyword first, no blanks around it) as
  /// the dialect's program hands it to the engine: its outcome's name, or
  /// "failure" when a platform operation failed.
  std::string run(std::string_view statement) {
    const StatementInfo& row = row_of(statement);
    const std::size_t column = static_cast<std::size_t>(row.operand_column);
    guarded_ = false;
    try {
      Outcome outcome;
      if (!compiled_) {
        text_ = statement;
        outcome = engine_.execute(row.kind, text_, row.operand_column - 1);
      } else {
        text_ = column == 0 || column > statement.size() ? std::string_view() : statement.substr(column - 1);
        outcome = engine_.execute(row.kind, text_, 0);
      }
      guarded_ = outcome == Outcome::kGuarded;
      if (guarded_) guarded_from_ = engine_.guarded_start();
      if (outcome == Outcome::kJump) jumped_to_ = engine_.label();
      return outcome_name(outcome);
    } catch (const Failure&) {
      return "failure";
    }
  }

  /// The same, the statement decoded only the first time this text comes:
  /// later runs carry out the form decoded then, as the programs do for a
  /// line or a record that they come by again.
  std::string run_decoded(std::string_view statement) { return run_decoded(statement, false); }

  /// A line as vxi carries it out: decoded, then csrlin refreshed (once a
  /// statement named it), then run.
  std::string run_line(std::string_view statement) { return run_decoded(statement, true); }

  /// The statement as the compiler writes it into a code record: its opcode
  /// and the text from its operand column on.
  static std::string record_of(std::string_view statement) {
    const StatementInfo& row = row_of(statement);
    const std::size_t column = static_cast<std::size_t>(row.operand_column);
    const std::string_view operand =
        column == 0 || column > statement.size() ? std::string_view() : statement.substr(column - 1);
    return static_cast<char>(row.opcode) + std::string(operand);
  }

 private:
  std::string run_decoded(std::string_view statement, bool refresh_cursor_row) {
    const StatementInfo& row = row_of(statement);
    const std::size_t column = static_cast<std::size_t>(row.operand_column);
    auto known = decoded_.find(std::string(statement));
    if (known == decoded_.end()) {
      const std::string& text = texts_.emplace_back(statement);
      std::size_t index;
      if (!compiled_) {
        index = engine_.decode(row.kind, text, row.operand_column - 1, program_);
      } else {
        const std::string_view operand =
            column == 0 || column > text.size() ? std::string_view() : std::string_view(text).substr(column - 1);
        index = engine_.decode(row.kind, operand, 0, program_);
      }
      known = decoded_.emplace(std::string(statement), index).first;
    }
    if (refresh_cursor_row && engine_.cursor_row_read()) engine_.refresh_cursor_row();
    guarded_ = false;
    try {
      const Outcome outcome = engine_.run(program_, known->second);
      if (outcome == Outcome::kGuarded) {
        guarded_ = true;
        const std::string_view rest = program_.guarded(known->second);
        text_.assign(rest);
        guarded_from_ = 0;
      }
      if (outcome == Outcome::kJump) jumped_to_ = "%" + std::string(program_.label(known->second));
      return outcome_name(outcome);
    } catch (const Failure&) {
      return "failure";
    }
  }

 public:
  /// One code record in clear (compiled programs): its outcome's name.
  std::string run_record(std::string_view record) {
    text_ = record;
    const Outcome outcome = engine_.execute_record(text_);
    if (outcome == Outcome::kJump) jumped_to_ = engine_.label();
    return outcome_name(outcome);
  }

  /// What the run left: "[name]" a variable's value ("-" when it is not
  /// declared), "row N" a screen row without its trailing blanks, "cell R C"
  /// a cell's character, foreground and background, "cursor", "commands"
  /// (the SHELL lines, joined by "|"), "label" (after a jump) and "guarded"
  /// (the text from where a true IF's statement starts; "-" behind any
  /// other outcome).
  std::string look(std::string_view what) {
    if (what.front() == '[') {
      const int slot = variables_.find_variable(what.substr(1, what.size() - 2));
      return slot == VariableTable::kNotFound ? "-" : variables_.value(slot);
    }
    std::vector<std::string> lines;
    std::istringstream dump(console_.screen_dump());
    for (std::string line; std::getline(dump, line);) lines.push_back(line);
    std::istringstream words{std::string(what)};
    std::string word;
    int row = 0, column = 0;
    words >> word >> row >> column;
    if (word == "row") {
      std::string text = lines[static_cast<std::size_t>(row - 1)];
      return text.erase(text.find_last_not_of(' ') + 1);
    }
    if (word == "cell") {
      const auto r = static_cast<std::size_t>(row - 1), c = static_cast<std::size_t>(column - 1);
      return std::string{lines[r][c], ' ', lines[25 + r][c], ' ', lines[50 + r][c]};
    }
    if (word == "cursor") return lines[75].substr(7);
    if (word == "commands") {
      std::string joined;
      for (const std::string& line : commands_) joined += (joined.empty() ? "" : "|") + line;
      return joined;
    }
    if (word == "label") return jumped_to_;
    if (word == "guarded") return guarded_ ? text_.substr(guarded_from_) : "-";
    throw std::invalid_argument("nothing to look at: " + std::string(what));
  }

  /// The looks' results, joined by " | ".
  std::string looks(const std::vector<std::string_view>& whats) {
    std::string joined;
    for (std::size_t i = 0; i < whats.size(); ++i) joined += (i == 0 ? "" : " | ") + look(whats[i]);
    return joined;
  }

 private:
  FedKeys keys_;
  Console console_;
  VariableTable variables_;
  std::vector<std::string> commands_;
  StatementEngine engine_;
  bool compiled_;
  bool guarded_ = false;  // the last statement was a true IF
  std::size_t guarded_from_ = 0;  // where in text_ its guarded statement starts
  std::string jumped_to_;         // the label sought by the last GOTO
  std::string text_;  // the statement being carried out: the engine's views point into it
  // run_decoded: each text decoded once, kept where the decoded views point.
  DecodedProgram program_;
  std::deque<std::string> texts_;
  std::map<std::string, std::size_t> decoded_;
};

// {==== execute, in both dialects ====

struct Seen {
  std::string outcome;  // of the statement itself
  std::string looks;    // the looks' results, joined by " | "
};

struct Case {
  std::string_view name;
  std::vector<std::string_view> before;  // run first, in the same dialect
  std::string_view statement;
  std::vector<std::string_view> looks;
  Seen interpreted;
  Seen compiled = {};                    // no outcome: as interpreted
  std::vector<std::string_view> after = {};  // run behind it, before the looks
  std::string_view keys = {};
  Keyboard keyboard = Keyboard::kPipe;
};

Seen run_case(const Case& c, const Dialect& dialect) {
  EngineHarness harness(dialect, c.keys, c.keyboard);
  for (std::string_view statement : c.before) harness.run(statement);
  Seen seen{harness.run(c.statement), ""};
  for (std::string_view statement : c.after) harness.run(statement);
  seen.looks = harness.looks(c.looks);
  return seen;
}

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + std::string(c.statement));
    const Seen interpreted = run_case(c, kInterpreterDialect);
    EXPECT_EQ(interpreted.outcome, c.interpreted.outcome) << "interpreted";
    EXPECT_EQ(interpreted.looks, c.interpreted.looks) << "interpreted";
    const Seen& expected = c.compiled.outcome.empty() ? c.interpreted : c.compiled;
    const Seen compiled = run_case(c, kCompiledDialect);
    EXPECT_EQ(compiled.outcome, expected.outcome) << "compiled";
    EXPECT_EQ(compiled.looks, expected.looks) << "compiled";
  }
}

const std::string kLongName(300, 'n');
const std::string kEchoLongName = "ECHOLN [" + kLongName + "]";
const std::string kDeclareLongName = "DEC [" + kLongName + "]";
const std::string kLetLongName = "LET [" + kLongName + "] far";
constexpr std::string_view kCommas = "Commas are not allowed in the answer; type it again.";

TEST(StatementEngine, Output) {
  expect_cases({
      {"line", {}, "ECHOLN hello", {"row 1", "cursor"}, {"next", "hello | 2 1"}},
      {"text stays on its row", {}, "ECHO hi", {"row 1", "cursor"}, {"next", "hi | 1 3"}},
      {"case kept, blank kept", {}, "ECHO  Mixed Case", {"row 1"}, {"next", " Mixed Case"}},
      {"ECHO. prints a blank", {}, "ECHO.", {"cursor"}, {"next", "1 2"}},
      {"ECHOLN. an empty line", {}, "ECHOLN.", {"cursor"}, {"next", "2 1"}},
      {"variable", {"DEC [a]", "LET [a] v w"}, "ECHOLN [a]", {"row 1"}, {"next", "v w"}},
      {"undeclared prints nothing", {}, "ECHOLN [zz]", {"cursor"}, {"next", "1 1"}},
      {"built-in", {}, "ECHO [cmdln]", {"row 1"}, {"next", "A B"}},
      {"open name", {}, "ECHOLN [a", {"cursor"}, {"failure", "1 1"}, {"malformed", "1 1"}},
      // The compiled scan gives up at position 255; the interpreter's does not.
      {"long name", {kDeclareLongName, kLetLongName}, kEchoLongName, {"row 1"},
       {"next", "far"}, {"malformed", ""}},
      {"tone", {}, "BEEP", {"cursor"}, {"next", "1 1"}},
  });
}

TEST(StatementEngine, ScreenSettings) {
  expect_cases({
      {"foreground", {}, "TEXT 14", {"cell 1 1"}, {"next", "x E 0"}, {}, {"ECHO x"}},
      {"background", {}, "BACK 1", {"cell 1 1"}, {"next", "x 7 1"}, {}, {"ECHO x"}},
      {"blinking", {}, "TEXT 31", {"cell 1 1"}, {"next", "x V 0"}, {}, {"ECHO x"}},
      {"halves to even", {}, "TEXT 2.5", {"cell 1 1"}, {"next", "x 2 0"}, {}, {"ECHO x"}},
      {"just above -1 is 0", {}, "TEXT -0.5", {"cell 1 1"}, {"next", "x 0 0"}, {}, {"ECHO x"}},
      {"-1 changes nothing", {}, "TEXT -1", {"cell 1 1"}, {"next", "x 7 0"}, {}, {"ECHO x"}},
      {"out of range", {}, "TEXT 32", {"cell 1 1"}, {"failure", "x 7 0"}, {}, {"ECHO x"}},
      {"background out of range", {}, "BACK 8", {"cell 1 1"}, {"failure", "x 7 0"}, {}, {"ECHO x"}},
      {"from a variable", {"DEC [c]", "LET [c] 4"}, "TEXT [c]", {"cell 1 1"}, {"next", "x 4 0"}, {},
       {"ECHO x"}},
      {"undeclared variable", {}, "TEXT [zz]", {"cell 1 1"}, {"next", "x 7 0"}, {}, {"ECHO x"}},
      // vxi takes the number from the separator on: "=4" is 0.
      {"separator", {}, "TEXT=4", {"cell 1 1"}, {"next", "x 0 0"}, {"next", "x 4 0"}, {"ECHO x"}},
      {"column", {}, "XCUR 40", {"cursor"}, {"next", "1 40"}},
      {"row", {}, "YCUR 5", {"cursor"}, {"next", "5 1"}},
      {"row keeps the column", {"ECHO abc"}, "YCUR 3", {"cursor"}, {"next", "3 4"}},
      {"row 0 changes nothing", {}, "YCUR 0", {"cursor"}, {"next", "1 1"}},
      {"row 26", {}, "YCUR 26", {"cursor"}, {"failure", "1 1"}},
      {"column halves to even", {}, "XCUR 2.5", {"cursor"}, {"next", "1 2"}},
      {"column from the separator", {}, "XCUR=7", {"cursor"}, {"next", "1 1"}, {"next", "1 7"}},
      {"clear", {"ECHOLN junk"}, "CLS", {"row 1", "cursor"}, {"next", " | 1 1"}},
      {"clear to a background", {"ECHOLN junk"}, "CLS 1", {"cell 1 1", "cell 25 80"},
       {"next", "x 7 1 |   7 1"}, {}, {"ECHO x"}},
      {"clear, undeclared variable", {"ECHOLN junk"}, "CLS [zz]", {"row 1"}, {"next", "junk"}},
  });
}

TEST(StatementEngine, Variables) {
  expect_cases({
      {"declare", {}, "DEC [a],[b]", {"[a]", "[b]", "[c]"}, {"next", " |  | -"}},
      {"declare, no comma", {}, "DEC [a] [b]", {"[a]", "[b]"}, {"next", " | -"}},
      {"let text", {"DEC [a]"}, "LET [a] hello there", {"[a]"}, {"next", "hello there"}},
      {"let copies", {"DEC [a],[b]", "LET [b] x"}, "LET [a] [b]", {"[a]"}, {"next", "x"}},
      // An undeclared source leaves the working value of the last copy.
      {"let from undeclared", {"DEC [a]", "LET [a] old"}, "LET [a] [zz]", {"[a]"}, {"next", ""}},
      {"let keeps the last copy", {"DEC [a],[b]", "LET [b] x", "LET [a] [b]", "LET [a] y"}, "LET [a] [zz]",
       {"[a]"}, {"next", "x"}},
      // However the target and the source of the last copy were written
      // since, and whatever copied into an undeclared target.
      {"last copy, both rewritten", {"DEC [a],[b]", "LET [b] x", "LET [a] [b]", "LET [a] y", "LET [b] z"},
       "LET [a] [zz]", {"[a]", "[b]"}, {"next", "x | z"}},
      {"last copy, target counted", {"DEC [a],[b]", "LET [b] x", "LET [a] [b]", "CALCVAR [a]='1'+'1'"},
       "LET [b] [zz]", {"[a]", "[b]"}, {"next", " 2 | x"}},
      {"last copy, target appended to", {"DEC [a],[b]", "LET [b] x", "LET [a] [b]", "LINKVAR [a]=[a]+'q'"},
       "LET [b] [zz]", {"[a]", "[b]"}, {"next", "xq | x"}},
      {"last copy into an undeclared target", {"DEC [a],[b]", "LET [b] x", "LET [a] [b]", "LET [b] y",
                                               "LET [zz] [b]", "LET [a] z"},
       "LET [b] [zz]", {"[a]", "[b]"}, {"next", "z | y"}},
      {"last of repeated copies", {"DEC [a],[b]", "LET [b] 1", "LET [a] [b]", "LET [b] 2", "LET [a] [b]",
                                   "LET [b] 3", "LET [a] 4"},
       "LET [b] [zz]", {"[a]", "[b]"}, {"next", "4 | 2"}},
      {"a copy onto itself", {"DEC [a]", "LET [a] s", "LET [a] [a]", "LET [a] t"}, "LET [a] [zz]", {"[a]"},
       {"next", "s"}},
      // A copy shares the text it copies: a write to any one of them shows
      // in that one alone.
      {"a chain of copies, its middle appended to", {"DEC [s],[t],[u]", "LET [s] x", "LET [t] [s]", "LET [u] [t]"},
       "LINKVAR [t]=[t]+'y'", {"[s]", "[t]", "[u]"}, {"next", "x | xy | x"}},
      {"last copy, source appended to", {"DEC [a],[b]", "LET [b] x", "LET [a] [b]", "LINKVAR [b]=[b]+'q'"},
       "LET [a] [zz]", {"[a]", "[b]"}, {"next", "x | xq"}},
      {"a copied counter counts on alone", {"DEC [i],[j]", "CALCVAR [i]='0'+'7'", "LET [j] [i]"},
       "CALCVAR [i]=[i]+'1'", {"[i]", "[j]"}, {"next", " 8 |  7"}},
      {"a copy of a counter, counted", {"DEC [i],[j]", "CALCVAR [i]='0'+'7'", "LET [j] [i]"},
       "CALCVAR [j]=[j]+'1'", {"[i]", "[j]"}, {"next", " 7 |  8"}},
      {"a copy counted, copied again", {"DEC [a],[b]", "LET [b] hi", "LET [a] [b]", "CALCVAR [a]=[a]+'1'"},
       "LET [a] [b]", {"[a]", "[b]"}, {"next", "hi | hi"}},
      {"a counter copied back", {"DEC [a],[b]", "CALCVAR [a]='0'+'7'", "LET [b] [a]"}, "LET [a] [b]",
       {"[a]", "[b]"}, {"next", " 7 |  7"}},
      // A compiled LET needs a value.
      {"let nothing", {"DEC [a]", "LET [a] old"}, "LET [a]", {"[a]"}, {"next", "old"},
       {"malformed", "old"}},
      {"count", {"DEC [n]"}, "CALCVAR [n]=[n]+'1'", {"[n]"}, {"next", " 1"}},
      {"left to right", {"DEC [n]"}, "CALCVAR [n]='2'+'3'*'4'", {"[n]"}, {"next", " 20"}},
      {"single precision", {"DEC [n]"}, "CALCVAR [n]='1'/'3'", {"[n]"}, {"next", " .3333333"}},
      {"division by zero", {"DEC [n]"}, "CALCVAR [n]='5'/'0'", {"[n]"}, {"next", " 5"}},
      {"held at the largest", {"DEC [n]"}, "CALCVAR [n]='3E38'*'10'", {"[n]"}, {"next", " 3.402823E+38"}},
      {"unknown operator", {"DEC [n]"}, "CALCVAR [n]='7'%'2'", {"[n]"}, {"next", " 7"}},
      {"open quote", {"DEC [n]"}, "CALCVAR [n]='1'+'2", {"[n]"}, {"failure", ""}, {"malformed", ""}},
      {"join", {"DEC [a],[t]", "LET [a] hi"}, "LINKVAR [t]=[a]+' x'", {"[t]"}, {"next", "hi x"}},
      {"join undeclared", {"DEC [t]"}, "LINKVAR [t]='a'+[zz]+'b'", {"[t]"}, {"next", "ab"}},
      {"undeclared target", {"DEC [t]"}, "LINKVAR [zz]='a'+'b'", {"[t]"}, {"next", ""}},
      // The accumulator holds the last result, however its target changed
      // since: an undeclared first operand joins onto it.
      {"join onto a rewritten target", {"DEC [t],[u]", "LINKVAR [t]=[t]+'x'", "LET [t] new", "LINKVAR [t]=[t]+'z'"},
       "LINKVAR [u]=[zz]+'w'", {"[t]", "[u]"}, {"next", "newz | newzw"}},
      {"join onto a counted target", {"DEC [t],[u]", "LINKVAR [t]=[t]+'x'", "CALCVAR [t]='1'+'1'"},
       "LINKVAR [t]=[t]+'z'", {"[t]"}, {"next", " 2z"}},
      {"join a text to itself", {"DEC [t]", "LET [t] ab", "LINKVAR [t]=[t]+[t]"}, "LINKVAR [t]=[t]+'c'", {"[t]"},
       {"next", "ababc"}},
      {"join behind an undeclared target", {"DEC [t],[u]", "LINKVAR [t]=[t]+'x'", "LINKVAR [zz]=[t]+'y'"},
       "LINKVAR [u]=[zz]+'w'", {"[t]", "[u]"}, {"next", "x | xyw"}},
  });
}

// CALCVAR rounds to single precision at every step, an operand as it is
// read and each result as it is made (held at the largest magnitude): a
// calculation carried in a wider type, rounded once at the end, gives other
// values. Between statements a value passes through its text (7 digits).
TEST(StatementEngine, CalculationsRoundEveryStep) {
  expect_cases({
      {"an operand", {"DEC [n]"}, "CALCVAR [n]='16777217'-'16777216'", {"[n]"}, {"next", " 0"}},
      {"a sum", {"DEC [n]"}, "CALCVAR [n]='16777216'+'1'+'1'-'16777216'", {"[n]"}, {"next", " 0"}},
      {"a sum of fractions", {"DEC [n]"}, "CALCVAR [n]='0.1'+'0.2'-'0.3'", {"[n]"}, {"next", " 0"}},
      {"a sum held", {"DEC [n]"}, "CALCVAR [n]='3E38'+'3E38'-'3E38'", {"[n]"}, {"next", " 4.028235E+37"}},
      {"a difference held", {"DEC [n]"}, "CALCVAR [n]='-3E38'-'3E38'+'1E38'", {"[n]"}, {"next", "-2.402823E+38"}},
      {"a product held", {"DEC [n]"}, "CALCVAR [n]='1E30'*'1E30'/'1E30'", {"[n]"}, {"next", " 3.402823E+08"}},
      {"a product too small", {"DEC [n]"}, "CALCVAR [n]='1E-30'*'1E-30'*'1E30'", {"[n]"}, {"next", " 0"}},
      {"a quotient held", {"DEC [n]"}, "CALCVAR [n]='1E30'/'1E-30'/'1E30'", {"[n]"}, {"next", " 3.402823E+08"}},
      {"a third, within one statement", {"DEC [n]"}, "CALCVAR [n]='1'/'3'*'3'", {"[n]"}, {"next", " 1"}},
      {"a third, through its text", {"DEC [n]", "CALCVAR [n]='1'/'3'"}, "CALCVAR [n]=[n]*'3'", {"[n]"},
       {"next", " .9999999"}},
      {"a large value, through its text", {"DEC [n]", "CALCVAR [n]='16777216'*'1'"},
       "CALCVAR [n]=[n]-'16777216'", {"[n]"}, {"next", " 4"}},
  });
}

// csrlin is the cursor's row before each line (vxi) or record (compiled
// programs): a LET that wrote it lasts only until the next one, also when
// the row stayed the same.
TEST(StatementEngine, CursorRowAfterAWrite) {
  const struct {
    std::string_view name;
    std::vector<std::string_view> lines;
    std::vector<std::string_view> looks;
    std::string seen;
  } cases[] = {
      {"the same row", {"YCUR 5", "ECHO [csrlin]", "LET [csrlin] foo", "ECHO [csrlin]"}, {"row 5"}, " 5 5"},
      {"written twice", {"ECHO [csrlin]", "LET [csrlin] foo", "ECHO [csrlin]", "LET [csrlin] bar", "ECHO [csrlin]"},
       {"row 1"}, " 1 1 1"},
      {"joined", {"DEC [a]", "LET [csrlin] foo", "LINKVAR [a]=[csrlin]+'!'", "ECHO [a]"}, {"row 1"}, " 1!"},
      {"copied", {"DEC [a]", "LET [csrlin] foo", "LET [a] [csrlin]", "ECHO [a]"}, {"row 1"}, " 1"},
      {"a new row", {"ECHO [csrlin]", "LET [csrlin] foo", "ECHOLN", "ECHO [csrlin]"}, {"row 1", "row 2"}, " 1 |  2"},
      {"back to row 1", {"YCUR 5", "LET [csrlin] foo", "CLS", "ECHO [csrlin]"}, {"row 1"}, " 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness interpreted(kInterpreterDialect, ""), compiled(kCompiledDialect, "");
    for (std::string_view line : c.lines) {
      interpreted.run_line(line);
      compiled.run_record(EngineHarness::record_of(line));
    }
    EXPECT_EQ(interpreted.looks(c.looks), c.seen) << "interpreted";
    EXPECT_EQ(compiled.looks(c.looks), c.seen) << "compiled";
  }
}

TEST(StatementEngine, Keyboard) {
  const std::string commas_row = std::string(kCommas);
  expect_cases({
      {"a line", {"DEC [a]"}, "INPUT [a]", {"[a]", "cursor"}, {"next", "yes | 2 1"}, {}, {}, "yes\n"},
      {"blanks at both ends go", {"DEC [a]"}, "INPUT [a]", {"[a]"}, {"next", "yes"}, {}, {}, "  yes \r\n"},
      {"a comma asks again", {"DEC [a]"}, "INPUT [a]", {"[a]", "row 2"}, {"next", "ok | " + commas_row},
       {}, {}, "a,b\nok\n"},
      {"a comma in quotes", {"DEC [a]"}, "INPUT [a]", {"[a]"}, {"next", "a,b"}, {}, {}, "\"a,b\"\n"},
      {"a comma behind quotes", {"DEC [a]"}, "INPUT [a]", {"[a]", "row 2"},
       {"next", "ok | " + commas_row}, {}, {}, "\"a\" ,b\nok\n"},
      {"text behind quotes", {"DEC [a]"}, "INPUT [a]", {"[a]"}, {"next", "\"ab\" c"}, {}, {}, "\"ab\" c\n"},
      {"blanks behind quotes", {"DEC [a]"}, "INPUT [a]", {"[a]"}, {"next", "a b"}, {}, {}, "\"a b\"  \n"},
      {"no closing quote", {"DEC [a]"}, "INPUT [a]", {"[a]"}, {"next", "ab, c"}, {}, {}, "\"ab, c\n"},
      {"end of input", {"DEC [a]", "LET [a] old"}, "INPUT [a]", {"[a]"}, {"next", ""}},
      {"undeclared reads nothing", {"DEC [a]"}, "INPUT [zz]", {"[a]"}, {"next", "left"}, {}, {"INPUT [a]"},
       "left\n"},
      // Typed: the line is echoed, backspace edits, arrows and function keys
      // edit nothing, a comma asks again.
      {"typed", {"DEC [a]"}, "INPUT [a]", {"[a]", "row 1"}, {"next", "ac | ac"}, {}, {}, "ab\x7f" "c\r",
       Keyboard::kTerminal},
      {"typed arrows", {"DEC [a]"}, "INPUT [a]", {"[a]"}, {"next", "abcd"}, {}, {},
       "a\x1b[Db\x1b[Cc\x1b[A\x1b[Bd\x1bOP\x1b[3~\r", Keyboard::kTerminal},
      {"typed comma", {"DEC [a]"}, "INPUT [a]", {"[a]", "row 2"}, {"next", "ok | " + commas_row}, {}, {},
       "x,y\rok\r", Keyboard::kTerminal},
      // PAUSE waits for a key and takes it; PAUSE n ends early at a key,
      // which stays for the next read.
      {"pause takes a key", {"DEC [a]"}, "PAUSE", {"[a]"}, {"next", "ey"}, {}, {"INPUT [a]"}, "key\n"},
      {"pause n leaves the key", {"DEC [a]"}, "PAUSE 3", {"[a]"}, {"next", "key"}, {}, {"INPUT [a]"},
       "key\n"},
      {"pause at end of input", {}, "PAUSE", {"cursor"}, {"next", "1 1"}},
      {"pause [t] at 0 waits not", {"DEC [a],[t]"}, "PAUSE [t]", {"[a]"}, {"next", "key"}, {},
       {"INPUT [a]"}, "key\n"},
      {"pause takes a typed arrow", {"DEC [a]"}, "PAUSE", {"[a]"}, {"next", "k"}, {}, {"INPUT [a]"},
       "\x1b[Ak\r", Keyboard::kTerminal},
  });
}

TEST(StatementEngine, CommandsAndJumps) {
  expect_cases({
      {"command", {}, "SHELL ls -l", {"commands"}, {"next", "ls -l"}},
      {"command from a variable", {"DEC [c]", "LET [c] echo hi"}, "SHELL [c]", {"commands"},
       {"next", "echo hi"}},
      {"undeclared command", {}, "SHELL [zz]", {"commands"}, {"next", ""}},
      {"jump", {}, "GOTO loop", {"label"}, {"jump", "%loop"}},
      {"jump, case kept", {}, "GOTO Loop 2", {"label"}, {"jump", "%Loop 2"}},
      {"halt", {}, "HALT", {}, {"end", ""}},
      {"exit", {}, "EXIT", {}, {"end", ""}},
      {"end", {}, "END", {}, {"end", ""}},
      {"comment", {}, "REM ECHO x", {"cursor"}, {"next", "1 1"}},
      {"label line", {}, "%loop", {"cursor"}, {"next", "1 1"}},
  });
}

TEST(StatementEngine, Conditions) {
  expect_cases({
      // vxi's statement starts behind one separator, a compiled one right
      // behind the condition (where the compiler put its record).
      {"holds", {"DEC [a]", "LET [a] x"}, "IF [a]='x' ECHO yes", {"guarded"}, {"guarded", "ECHO yes"},
       {"guarded", " ECHO yes"}},
      {"fails", {"DEC [a]", "LET [a] y"}, "IF [a]='x' ECHO yes", {}, {"next", ""}},
      {"not", {"DEC [a]", "LET [a] y"}, "IF NOT [a]='x' GOTO out", {"guarded"}, {"guarded", "GOTO out"},
       {"guarded", " GOTO out"}},
      {"not, any case", {"DEC [a]"}, "IF not [a]=[a] GOTO out", {}, {"next", ""}},
      {"two variables", {"DEC [a],[b]", "LET [a] q", "LET [b] q"}, "IF [a]=[b] HALT", {"guarded"},
       {"guarded", "HALT"}, {"guarded", " HALT"}},
      // A second operand opened by neither "'" nor "[": vxi reads a name
      // behind the opening character all the same; a compiled program reads
      // nothing and compares with the first name.
      {"other opening", {"DEC [a],[b]", "LET [a] q", "LET [b] q"}, "IF [a]=(b] HALT", {"guarded"},
       {"guarded", "HALT"}, {"next", "-"}},
      {"other opening, compiled", {"DEC [a],[b]", "LET [a] a", "LET [b] q"}, "IF [a]=(b] HALT",
       {"guarded"}, {"next", "-"}, {"guarded", "b] HALT"}},
      {"undeclared keeps the last comparison", {}, "IF [zz]='' ECHO e", {"guarded"}, {"guarded", "ECHO e"},
       {"guarded", " ECHO e"}},
      {"open quote", {"DEC [a]"}, "IF [a]='x ECHO", {}, {"failure", ""}, {"malformed", ""}},
      // The comparison takes the first name's value as it is now, however
      // it was written since the last comparison; an undeclared first name
      // keeps the value last taken.
      {"a grown text", {"DEC [t]", "LINKVAR [t]=[t]+'ab'", "IF [t]='a' HALT", "LINKVAR [t]=[t]+'c'"},
       "IF [t]='abc' HALT", {}, {"guarded", ""}},
      {"rewritten shorter, then grown", {"DEC [t]", "LET [t] abc", "IF [t]='x' HALT", "LET [t] xy",
                                         "LINKVAR [t]=[t]+'zw'"},
       "IF [t]='xyzw' HALT", {}, {"guarded", ""}},
      {"counted, then grown", {"DEC [t]", "LET [t] abc", "IF [t]='x' HALT", "CALCVAR [t]='1'+'1'",
                               "LINKVAR [t]=[t]+'z'"},
       "IF [t]=' 2z' HALT", {}, {"guarded", ""}},
      {"undeclared keeps the grown text", {"DEC [t]", "LINKVAR [t]=[t]+'ab'", "IF [t]='a' HALT",
                                           "LINKVAR [t]=[t]+'c'", "IF [t]='q' HALT", "LET [t] other"},
       "IF [zz]='abc' HALT", {}, {"guarded", ""}},
  });
}

// }====

// {==== Decoded once, run again ====

// A statement decoded once and run again and again does what decoding it
// anew each time does, whatever ran in between: names looked up before
// their declaration, the empty name, numbers kept beside texts and compared
// as numbers, the LINKVAR accumulator kept beside its target. Two harnesses
// run the same steps, one decoding every time, one only the first time; after
// every step they must agree on the outcome and on everything looked at.
TEST(StatementEngine, DecodedStatementsRunAsDecodingAnew) {
  const struct {
    std::string_view name;
    std::vector<std::string_view> steps;
    std::vector<std::string_view> looks;
  } scenarios[] = {
      {"declared later", {"ECHOLN [x]", "DEC [x]", "LET [x] hi", "ECHOLN [x]", "DEC [x]", "ECHOLN [x]"},
       {"[x]", "row 1", "row 2", "cursor"}},
      {"the empty name", {"ECHO []", "DEC [a]", "LET [] e", "ECHO []", "DEC [b]", "LET [] f", "ECHO []", "ECHO [a]"},
       {"[a]", "[b]", "row 1"}},
      {"a counter", {"DEC [n]", "CALCVAR [n]=[n]+'1'", "CALCVAR [n]=[n]+'1'", "IF [n]=' 2' HALT", "IF [n]='2' HALT",
                     "IF NOT [n]=' 2' HALT", "IF [n]=' 02' HALT", "CALCVAR [n]=[n]+'1'", "IF [n]=' 2' HALT",
                     "IF [n]=' 3' HALT"},
       {"[n]", "guarded"}},
      {"numbers and texts", {"DEC [a],[b]", "CALCVAR [a]='2'+'3'", "LET [b]  5", "IF [a]=[b] HALT", "LET [b] 5",
                             "IF [a]=[b] HALT", "CALCVAR [b]=[a]*'1'", "IF [a]=[b] HALT", "IF [a]=[zz] HALT",
                             "CALCVAR [a]='1'/'3'", "IF [a]=' .3333333' HALT", "CALCVAR [a]='99999'*'1000'",
                             "IF [a]=' 9.9999E+07' HALT", "IF [a]=' 9.9999E+07' HALT", "CALCVAR [a]='-0'*'1'",
                             "IF [a]=' 0' HALT", "IF [b]=[a] HALT"},
       {"[a]", "[b]", "guarded"}},
      {"undeclared operands keep the working values",
       {"DEC [a],[b]", "LET [a] 7", "CALCVAR [b]=[a]+'1'", "CALCVAR [b]=[zz]+'1'", "IF [a]='7' HALT",
        "IF [zz]='7' HALT", "LET [b] [a]", "LET [b] [zz]", "LET [a] 8", "LET [b] [zz]"},
       {"[a]", "[b]", "guarded"}},
      {"the accumulator of LINKVAR, its target written", {"DEC [t],[u]", "LINKVAR [t]=[t]+'x'",
                                                       "LET [t] new", "LINKVAR [t]=[t]+'z'", "LINKVAR [u]=[zz]+'w'",
                                                       "CALCVAR [t]='1'+'1'", "LINKVAR [t]=[t]+'z'",
                                                       "LINKVAR [u]=[zz]+'v'"},
       {"[t]", "[u]"}},
      {"the accumulator of LINKVAR", {"DEC [t],[u]", "LINKVAR [t]=[t]+'x'", "LINKVAR [t]=[t]+'x'",
                                       "LINKVAR [u]=[zz]+'y'", "LINKVAR [t]=[t]+'x'", "LET [t] new",
                                       "LINKVAR [t]=[t]+'z'", "LINKVAR [u]=[zz]+'w'", "LINKVAR [t]=[t]+[t]",
                                       "LINKVAR [t]=[zz]+'!'", "LINKVAR [zz]='q'+'r'", "LINKVAR [u]=[zz]+'s'",
                                       "LINKVAR [t]=[u]+[t]"},
       {"[t]", "[u]"}},
      {"jumps", {"GOTO a", "GOTO a", "IF [zz]='' GOTO b"}, {"label", "guarded"}},
      // The counter's and the test's short paths, and where they give way.
      {"a counter past 10000000 and below 0",
       {"DEC [n]", "CALCVAR [n]='9999998'+'0'", "CALCVAR [n]=[n]+'1'", "IF [n]=' 9999999' HALT",
        "CALCVAR [n]=[n]+'1'", "IF [n]=' 1.000000E+07' HALT", "IF NOT [n]=' 1.000000E+07' HALT",
        "CALCVAR [n]=[n]+'1'", "CALCVAR [n]=[n]-'1'", "CALCVAR [n]='1'+'0'", "CALCVAR [n]=[n]-'2'",
        "IF [n]='-1' HALT", "IF NOT [n]='-1' HALT", "CALCVAR [n]=[n]+'-1'", "IF [n]='-2' HALT",
        "CALCVAR [n]=[n]-'-2'", "IF [n]=' 0' HALT", "IF [n]=' 0.5' HALT"},
       {"[n]", "guarded"}},
      {"a counter's names declared between runs",
       {"DEC [n]", "CALCVAR [n]=[m]+'1'", "IF [m]=' 1' HALT", "DEC [m]", "CALCVAR [n]=[m]+'1'",
        "IF [m]=' 1' HALT", "CALCVAR [m]=[n]+'1'", "IF [m]=' 2' HALT", "DEC [n]", "CALCVAR [n]=[n]+'1'",
        "IF [n]=' 2' HALT", "CALCVAR [m]=[n]+'1'", "IF [m]=' 3' HALT", "CALCVAR [zz]=[m]+'1'",
        "CALCVAR [n]=[zz]+'0'", "IF [zz]=' 4' HALT", "DEC [zz]", "CALCVAR [zz]=[m]+'2'", "IF [zz]=' 5' HALT"},
       {"[n]", "[m]", "[zz]", "guarded"}},
      {"a copy of a name to a name, the names declared between runs",
       {"DEC [u]", "LET [u] x", "LET [u] [t]", "LET [u] x", "LET [v] [u]", "LET [u] y", "LET [u] [t]", "DEC [t]",
        "LET [u] [t]", "CALCVAR [t]='0'+'7'", "LET [u] [t]", "LET [u] [u]", "CALCVAR [t]=[t]+'1'", "LET [u] [t]",
        "LINKVAR [t]=[t]+'z'", "DEC [v]", "LET [v] [u]", "LET [u] [t]", "LET [u] [u]", "IF [u]=' 8z' HALT",
        "LET [v] [u]", "CALCVAR [v]=[v]+'1'", "LET [u] [v]", "IF [u]=' 9' HALT", "LET [u] [zz]", "IF [t]=[u] HALT"},
       {"[u]", "[t]", "[v]", "guarded"}},
      {"a copy back and forth, the target counted in between",
       {"DEC [a],[b]", "CALCVAR [a]='0'+'7'", "LET [b] [a]", "LET [a] [b]", "IF [a]=' 7' HALT",
        "CALCVAR [a]=[a]+'1'", "LET [b] [a]", "LET [a] [b]", "IF [a]=' 8' HALT", "IF [a]='8' HALT",
        "LET [b] hi", "LET [a] [b]", "CALCVAR [a]=[a]+'1'", "LET [a] [b]", "IF [a]='hi' HALT",
        "LET [a] [b]", "LINKVAR [a]=[a]+'x'", "LET [b] [a]", "LINKVAR [b]=[b]+'y'", "LET [a] [b]",
        "LINKVAR [a]=[a]+'z'"},
       {"[a]", "[b]", "guarded"}},
      {"a counter on texts", {"DEC [n]", "LET [n] 4", "CALCVAR [n]=[n]+'1'", "IF [n]=' 5' HALT", "LET [n] x",
                              "CALCVAR [n]=[n]+'1'", "IF [n]=' 1' HALT", "LET [n] 3", "IF [n]=' 3' HALT",
                              "IF [n]='3' HALT"},
       {"[n]", "guarded"}},
  };
  for (const Dialect* dialect : {&kInterpreterDialect, &kCompiledDialect}) {
    for (const auto& scenario : scenarios) {
      SCOPED_TRACE(std::string(scenario.name) + (dialect == &kCompiledDialect ? " (compiled)" : ""));
      EngineHarness anew(*dialect, ""), decoded(*dialect, "");
      for (std::string_view step : scenario.steps) {
        SCOPED_TRACE(step);
        ASSERT_EQ(decoded.run_decoded(step), anew.run(step));
        ASSERT_EQ(decoded.looks(scenario.looks), anew.looks(scenario.looks));
      }
    }
  }
}

// A variable CALCVAR wrote holds the number's text; IF compares texts,
// which for such a value the engine may do by comparing numbers: the
// outcome must be the texts' comparison's in every case.
TEST(StatementEngine, ConditionsOnCountedValuesCompareTheirTexts) {
  const struct {
    std::string_view value;   // CALCVAR [a]=...
    std::string_view before;  // a statement run first (setting [b]), or ""
    std::string_view second;  // the second operand of IF [a]=...
    bool holds;
  } cases[] = {
      {"'2'+'3'", "", "' 5'", true},
      {"'2'+'3'", "", "'5'", false},
      {"'2'+'3'", "", "' 05'", false},
      {"'2'+'3'", "", "' 5.0'", false},
      {"'2'+'3'", "", "' 5 '", false},
      {"'2'+'3'", "", "' &H5'", false},
      {"'0'-'7'", "", "'-7'", true},
      {"'0'-'7'", "", "' -7'", false},
      {"'0'*'1'", "", "' 0'", true},
      {"'-0'*'1'", "", "' 0'", true},  // -0 is written " 0"
      {"'-0'*'1'", "", "'-0'", false},
      {"'1'/'3'", "", "' .3333333'", true},
      {"'9999999'+'0'", "", "' 9999999'", true},
      {"'9999999'+'1'", "", "' 1E+07'", false},
      {"'9999999'+'1'", "", "' 1.000000E+07'", true},
      {"'2'+'3'", "LET [b]  5", "[b]", true},  // the text " 5"
      {"'2'+'3'", "LET [b] 5", "[b]", false},
      {"'2'+'3'", "CALCVAR [b]='5'*'1'", "[b]", true},
      {"'2'+'3'", "CALCVAR [b]='6'*'1'", "[b]", false},
      {"'1'/'3'", "CALCVAR [b]='2'/'6'", "[b]", true},
      {"'2'+'3'", "", "[zz]", false},  // compared with the name "zz"
  };
  for (const Dialect* dialect : {&kInterpreterDialect, &kCompiledDialect}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.value) + " " + std::string(c.before) + " " + std::string(c.second));
      EngineHarness harness(*dialect, "");
      harness.run("DEC [a],[b]");
      harness.run("CALCVAR [a]=" + std::string(c.value));
      if (!c.before.empty()) harness.run(c.before);
      const std::string test = "IF [a]=" + std::string(c.second) + " HALT";
      EXPECT_EQ(harness.run(test), c.holds ? "guarded" : "next");
      EXPECT_EQ(harness.run_decoded(test), c.holds ? "guarded" : "next");
      const std::string negated = "IF NOT [a]=" + std::string(c.second) + " HALT";
      EXPECT_EQ(harness.run(negated), c.holds ? "next" : "guarded");
    }
  }
}

// A counter's step ([a]=[b]+'n' with whole numbers, which the engine may
// add in single precision) gives what the general steps give (a literal
// first operand takes those), up to where the sum is no longer exact.
TEST(StatementEngine, CountersStepAsTheGeneralSteps) {
  const struct {
    const char* start;  // [b]
    const char* step;   // the operator and literal
  } cases[] = {
      {"41", "+'1'"},           {"0", "-'1'"},          {"-5", "+'-3'"},
      {"9999999", "+'1'"},      {"9999999", "+'9999999'"}, {"9999999", "+'9999998'"},
      {"-9999999", "-'9999999'"}, {"0", "-'0'"},        {"7", "+'0.5'"},
      {"7", "+'10000000'"},     {"16777215", "+'1'"},    {"3", "*'2'"},
  };
  for (const Dialect* dialect : {&kInterpreterDialect, &kCompiledDialect}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.start) + c.step);
      EngineHarness harness(*dialect, "");
      harness.run("DEC [a],[b]");
      harness.run("CALCVAR [b]='" + std::string(c.start) + "'+'0'");
      harness.run("CALCVAR [a]=[b]" + std::string(c.step));
      const std::string stepped = harness.looks({"[a]"});
      harness.run("CALCVAR [a]='" + std::string(c.start) + "'" + c.step);
      EXPECT_EQ(stepped, harness.looks({"[a]"}));
      harness.run("CALCVAR [a]=[zz]+'0'");  // the working value: the last result
      EXPECT_EQ(stepped, harness.looks({"[a]"}));
    }
  }
}

// }====

// {==== The record step of compiled programs ====

std::string record(Statement kind, std::string_view operand) {
  return static_cast<char>(statement_info(kind).opcode) + std::string(operand);
}

TEST(StatementEngine, RecordsWithTheirConditions) {
  const std::string holds = record(Statement::kIf, "[a]='x'");
  const std::string fails = record(Statement::kIf, "[a]='y'");
  const struct {
    std::string_view name;
    std::string record;
    std::string outcome;
    std::vector<std::string_view> looks;
    std::string seen;
  } cases[] = {
      {"a record", record(Statement::kEchoLine, " hi"), "next", {"row 1"}, "hi"},
      {"guarded", holds + record(Statement::kEcho, " yes"), "next", {"row 1"}, "yes"},
      {"not guarded", fails + record(Statement::kEcho, " yes"), "next", {"row 1"}, ""},
      {"a chain", holds + holds + record(Statement::kHalt, ""), "end", {}, ""},
      {"a chain that fails", holds + fails + record(Statement::kHalt, ""), "next", {}, ""},
      {"guarded jump", holds + record(Statement::kGoto, "out"), "jump", {"label"}, "%out"},
      {"guarded malformed", holds + record(Statement::kInput, "[a"), "malformed", {}, ""},
      {"csrlin before each", record(Statement::kEchoLine, " x"), "next", {"[csrlin]"}, " 1"},
      {"csrlin in the chain", record(Statement::kIf, "[csrlin]=' 1'") + record(Statement::kEcho, " [csrlin]"),
       "next", {"row 1"}, " 1"},
      {"unknown opcode", "Zzz", "next", {"cursor"}, "1 1"},
      {"empty record", "", "next", {"cursor"}, "1 1"},
      {"nothing behind the condition", holds, "next", {"cursor"}, "1 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineHarness harness(kCompiledDialect, "");
    harness.run("DEC [a]");
    harness.run("LET [a] x");
    EXPECT_EQ(harness.run_record(c.record), c.outcome);
    EXPECT_EQ(harness.looks(c.looks), c.seen);
  }
}

// }====

}  // namespace
}  // namespace vx
