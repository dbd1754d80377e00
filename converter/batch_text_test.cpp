// The pieces of the batch translation: names, expansion, set /a with its
// folding, word lists, cmd's parse of a line and chosen translations.
#include "converter/batch_text.h"

#include <gtest/gtest.h>

#include "converter/batch_translate.h"

namespace vx::batch {
namespace {

using Lines = std::vector<std::string>;

// The flag comes first in a Piece: false marks literal text, true the name of a script variable.
// The expected lists below are built from this helper and var().
Piece text(std::string s) { return {false, std::move(s)}; }
Piece var(std::string s) { return {true, std::move(s)}; }

// An empty result is how script_name() and script_label() refuse a name, so each "" expected here
// means no script name exists for it, except for the empty input.
TEST(BatchNames, ScriptNamesAndLabels) {
  EXPECT_EQ(script_name("Count"), "count");
  EXPECT_EQ(script_name("my var"), "my var");
  EXPECT_EQ(script_name(""), "");
  EXPECT_EQ(script_name("@x"), "");   // the translation's own names
  EXPECT_EQ(script_name("a]b"), "");  // would end the bracketed name
  // Both sides of the length limit are pinned: 64 characters pass unchanged and 65 are refused,
  // not cut, since a cut could make two batch names meet in one variable.
  EXPECT_EQ(script_name(std::string(64, 'x')), std::string(64, 'x'));
  EXPECT_EQ(script_name(std::string(65, 'x')), "");
  EXPECT_EQ(script_name("CmdLn"), "@v.cmdln");  // not the built-in
  EXPECT_EQ(script_label("Loop_1"), "loop_1");
  EXPECT_EQ(script_label("a@b"), "");
  EXPECT_EQ(script_label("*****"), "*****");
  EXPECT_EQ(script_label("50%"), "");
  EXPECT_EQ(script_label("caf\xE9"), "");
  // label_word() takes its text with or without the colon, skips leading blanks and ends at a
  // blank or a semicolon. It keeps the letter case; the translator lowers it for its lookups.
  EXPECT_EQ(label_word(":Next extra"), "Next");
  EXPECT_EQ(label_word("  :eof"), "eof");
  EXPECT_EQ(label_word("end;x"), "end");
}

TEST(BatchExpand, References) {
  const std::set<std::string> assigned = {"name", "n"};
  const std::map<std::string, std::string> snapshots = {{"n", "@p.n"}};
  ExpandScope scope;
  // The scope holds pointers, not copies, so the set and the map must live as long as it is used.
  scope.assigned = &assigned;
  scope.snapshots = &snapshots;
  // The two bindings a for loop can make: a list loop binds its letter to literal text, a counting
  // loop to the variable that holds the current number.
  scope.for_variables['x'] = text("item");
  scope.for_variables['i'] = var("@for.i");
  struct Case {
    std::string in;
    Pieces out;
  };
  // Neighbouring literals are expected as one piece: the bound %%x and the "=" behind it give
  // "item=", not two pieces. The unbound %%y stays as the text "%y".
  const Case cases[] = {
      {"plain", {text("plain")}},
      {"Hi %name%!", {text("Hi "), var("name"), text("!")}},
      {"%NAME%", {var("name")}},                    // names are case-blind
      {"%n%", {var("@p.n")}},                       // read from the line's copy
      {"100%% and 50%", {text("100% and 50")}},     // %% is "%", a lone one goes
      {"%%x=%%i %%y", {text("item="), var("@for.i"), text(" %y")}},
      {"%1 %~2 %*", {var("@a1"), text(" "), var("@u2"), text(" "), var("@all")}},
      {"a ^& b ^^", {text("a & b ^")}},
      {"\"a ^& b\"", {text("\"a ^& b\"")}},         // carets stay in quotes
      {"wow!", {text("wow!")}},                     // no delayed expansion
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    Pieces out;
    std::string reason;
    ASSERT_TRUE(expand(c.in, scope, out, reason)) << reason;
    EXPECT_EQ(out, c.out);
  }
  // With delayed expansion on, !name! reads the variable and the lone "!" left over disappears, so
  // "!name!!" yields a single piece.
  scope.delayed = true;
  Pieces out;
  std::string reason;
  ASSERT_TRUE(expand("!name!!", scope, out, reason));
  EXPECT_EQ(out, Pieces{var("name")});
}

TEST(BatchExpand, WhatHasNoTranslation) {
  const std::set<std::string> assigned = {"name"};
  ExpandScope scope;
  scope.assigned = &assigned;
  // The second text is only a fragment of the reason. The wording of a message may change as long
  // as it still names the cause.
  const std::pair<std::string, std::string> cases[] = {
      {"%path%", "environment"},
      {"%errorlevel%", "exit status"},
      {"%random%", "random"},
      {"%name:~0,2%", "part of a value"},
      {"%~dp0", "file name"},
      {"%0", "own name"},
  };
  for (const auto& [in, why] : cases) {
    SCOPED_TRACE(in);
    Pieces out;
    std::string reason;
    EXPECT_FALSE(expand(in, scope, out, reason));
    EXPECT_NE(reason.find(why), std::string::npos) << reason;
  }
}

TEST(BatchArithmetic, ParseAndFold) {
  // Only "a" counts as set by the batch file. That is why "x=a+1" parses while "x=y+1", further
  // down, is refused.
  const std::set<std::string> assigned = {"a"};
  ExpandScope scope;
  scope.assigned = &assigned;
  struct Case {
    std::string in;
    // No value means that the parse succeeded but the result is not known before the script runs:
    // it depends on a variable or divides by zero.
    std::optional<std::int32_t> value;  // of the last assignment
  };
  // Worked values: 0x1F+010 is 31+8=39. -17/5 is -3, and -3*5 leaves -2 as the remainder, while
  // 17%-5 leaves 2. 2147483647+1 wraps to the lowest 32-bit number.
  const Case cases[] = {
      {"x=2+3*4", 14},
      {"x=(2+3)*4", 20},
      {"x=20-4-3", 13},          // left to right
      {"x=17/5", 3},
      {"x=-17/5", -3},           // toward zero
      {"x=-17%5", -2},           // the dividend's sign
      {"x=17%-5", 2},
      {"x=0x1F+010", 39},        // hex and octal
      {"\"x=7*-2\"", -14},
      {"x=2147483647+1", -2147483647 - 1},  // 32-bit whole numbers
      {"x=1/0", std::nullopt},
      {"x=a+1", std::nullopt},
      {"x=1, y=2*3", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::vector<Assignment> out;
    std::string reason;
    ASSERT_TRUE(parse_assignments(c.in, scope, out, reason)) << reason;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(fold(*out.back().value), c.value);
  }
  std::vector<Assignment> out;
  std::string reason;
  // A compound assignment is rewritten as a plain one: a+=2 gives the variable "a" and the sum of
  // a and 2, so later stages need no case for it.
  ASSERT_TRUE(parse_assignments("a+=2", scope, out, reason));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].variable, "a");
  EXPECT_EQ(out[0].value->kind, Expression::Kind::kAdd);
  // Shifts, bit operators, an open parenthesis and an unset name are refused. So is 08, because
  // the leading zero makes it octal and 8 is no octal digit.
  for (const std::string bad : {"x=1<<2", "x=a&1", "x=(1+2", "x=y+1", "x=08"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_assignments(bad, scope, out, reason));
    EXPECT_FALSE(reason.empty());
  }
}

TEST(BatchWords, ListsAndQuotes) {
  // Commas, semicolons, equals signs and blanks all separate words, and a run of them counts once,
  // so the two blanks after "c" make no empty word.
  EXPECT_EQ(split_words("a,b;c  d=e"), (Lines{"a", "b", "c", "d", "e"}));
  // Quotes protect the blank inside them and remain part of the word; taking them off is the
  // separate job of unquoted().
  EXPECT_EQ(split_words("x \"y z\" w"), (Lines{"x", "\"y z\"", "w"}));
  EXPECT_EQ(split_words("  "), Lines{});
  EXPECT_EQ(unquoted("\"a b\""), "a b");
  EXPECT_EQ(unquoted("ab"), "ab");
}

TEST(BatchParse, CommandsOfALine) {
  std::vector<Command> out;
  std::string reason;
  bool incomplete = false;
  // The same list is passed to every call here, and the sizes checked count one line only, so
  // parse_line() must not leave earlier commands in it. The blank before "&" stays with the first
  // echo, as cmd would print it.
  ASSERT_TRUE(parse_line("echo a & echo b", out, reason, incomplete));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, "echo a ");
  EXPECT_EQ(out[1].text, "echo b");

  // The rest of the line, "&" included, is the if's command.
  ASSERT_TRUE(parse_line("if \"%x%\"==\"y\" echo a & echo b", out, reason, incomplete));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, Command::Kind::kIf);
  // The operands keep their quotes and their unexpanded names. Expansion and the removal of paired
  // quotes happen later, in the translator.
  EXPECT_EQ(out[0].left, "\"%x%\"");
  EXPECT_EQ(out[0].right, "\"y\"");
  EXPECT_EQ(out[0].then_part.size(), 2u);

  ASSERT_TRUE(parse_line("if not a==b (echo x) else (echo y)", out, reason, incomplete));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].negate);
  EXPECT_EQ(out[0].else_part.size(), 1u);

  ASSERT_TRUE(parse_line("for /l %%i in (1,1,3) do echo %%i", out, reason, incomplete));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].counting);
  EXPECT_EQ(out[0].letter, 'i');
  EXPECT_EQ(out[0].list, "1,1,3");

  // False together with incomplete asks the caller for more lines; it is not a refusal. The
  // translator answers by joining the next physical line with a line feed, which is the form
  // parsed next.
  EXPECT_FALSE(parse_line("if x==y (", out, reason, incomplete));
  EXPECT_TRUE(incomplete);
  ASSERT_TRUE(parse_line("if x==y (\necho a\n) else (\necho b\n)", out, reason, incomplete));
  EXPECT_EQ(out.size(), 1u);

  // These forms are well-formed for cmd but have no counterpart in a script. Each must be refused
  // with a reason that contains the given fragment.
  const std::pair<std::string, std::string> refused[] = {
      {"if errorlevel 1 echo x", "exit status"},
      {"if exist a.txt echo x", "file"},
      {"if 1 LSS 2 echo x", "size"},
      {"if /i a==A echo x", "letter case"},
      {"for /f %%a in (x) do echo", "files"},
      {"copy a b && echo ok", "success"},
      {"dir | more", "pipe"},
  };
  for (const auto& [line, why] : refused) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(parse_line(line, out, reason, incomplete));
    EXPECT_NE(reason.find(why), std::string::npos) << reason;
  }
}

// Whole files: the lines that matter of their translation.
Lines body_of(const Lines& batch) {
  Lines script = translate_batch(batch).script;
  Lines body;
  // The opening remark and the DEC lines are dropped, so a case need not list the declared
  // variables. Other header lines stay, such as LET [@q]=' and the note on arguments.
  for (const std::string& line : script)
    if (!line.starts_with("REM Translated") && !line.starts_with("DEC ")) body.push_back(line);
  return body;
}

TEST(BatchTranslate, ChosenLines) {
  struct Case {
    Lines batch;
    Lines script;
  };
  // In the case with 1==%1 the sides change places, as the variable must come first. Its labels
  // are @if1 and @fi2 because both kinds draw on one counter. In color 1e the background is 1 and
  // the foreground e, which is 14.
  const Case cases[] = {
      {{"@echo off", "echo Hi", "echo."}, {"ECHOLN Hi", "ECHOLN."}},
      // A trailing blank would be lost in vxi and kept by the compiler.
      {{"@echo off", "echo a "}, {"LINKVAR [@t]='a '+''", "ECHOLN [@t]"}},
      {{"@echo off", "set x=it's", "echo %x%"}, {"LET [x]=it's", "ECHOLN [x]"}},
      {{"@echo off", "set x=it's ", "echo %x%"}, {"LET [@q]='", "LINKVAR [x]='it'+[@q]+'s '", "ECHOLN [x]"}},
      {{"@echo off", "set /a n=6*7"}, {"LET [n]=42"}},

      {{"@echo off", ":Top", "goto TOP"}, {"%top", "GOTO top"}},
      {{"@echo off", "goto eof", ":eof", "goto :eof"}, {"GOTO eof", "%eof", "HALT"}},
      {{"@echo off", "goto nowhere"},
       {"REM The label nowhere is missing: cmd ends the batch file here with a message.", "HALT"}},
      {{"@echo off", "set a=1", "if %a%==1 echo one"}, {"LET [a]=1", "IF [a]='1' ECHOLN one"}},
      {{"@echo off", "pause >nul", "cls"}, {"PAUSE", "CLS 0"}},
      {{"@echo off", "echo on"}, {"REM echo on: cmd shows each command from here on, the script does not."}},
      {{"@echo off", "if 1==%1 (echo a) else echo b"},
       {"REM %1 to %9 start empty: a script is given no arguments.", "IF NOT [@a1]='1' GOTO @if1", "ECHOLN a", "GOTO @fi2", "%@if1", "ECHOLN b", "%@fi2"}},
      {{"@echo off", "color 1e", "title My title"}, {"BACK 1", "TEXT 14", "REM title My title"}},
      {{"@echo off", "copy a b"},
       {"REM Not translated: copy is a command the script language does not have: it runs through the shell.",
        "Shell copy a b"}},
      {{"@echo off", "if exist x (", "  echo y", ")"},
       {"REM Not translated: if exist looks for a file, which a script cannot do.", "Shell if exist x (",
        "Shell echo y", "Shell )"}},
      {{"@echo off", "echo %PATH%"},
       {"REM Not translated: %PATH% is never set in the batch file: it comes from the environment, which a "
        "script cannot read.",
        "Shell echo %PATH%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.batch.back());
    EXPECT_EQ(body_of(c.batch), c.script);
  }
}

TEST(BatchTranslate, ArithmeticAtCmdsPrecedence) {
  // One CALCVAR takes + - * left to right; a product of higher rank comes
  // first; the result becomes text through the shared routine.
  const Lines body = body_of({"@echo off", "set a=1", "set /a n=(a+2)*a-a*3"});
  // The result takes the name @x1 before its parts are written, so the product a*3 becomes @x2
  // although its line comes first. Read left to right, the second line is ((a+2)*a)-@x2.
  const Lines start = {"LET [a]=1", "CALCVAR [@x2]=[a]*'3'", "CALCVAR [@x1]=[a]+'2'*[a]-[@x2]", "LET [@n]=[@x1]",
                       "LET [@nret]=1", "GOTO @num", "%@n1", "LET [n]=[@nt]", "HALT", "%@num"};
  // Only the beginning is compared; the rest is the digit routine. The size check also keeps the
  // iterator range below from running past the end.
  ASSERT_GE(body.size(), start.size());
  EXPECT_EQ(Lines(body.begin(), body.begin() + static_cast<long>(start.size())), start);
}

TEST(BatchTranslate, CountsAndNotes) {
  const BatchTranslation t = translate_batch({"echo on", "", "echo hi", "dir", "if errorlevel 1 (", "echo x", ")"});
  // Physical lines are counted, so the two numbers add up to the seven lines given. Translated are
  // echo on, the empty line and echo hi; kept are dir and the three lines of the if block.
  EXPECT_EQ(t.translated, 3);
  EXPECT_EQ(t.kept, 4);
  EXPECT_EQ(t.script[1], "REM The batch file does not begin with @echo off: cmd shows its commands, the script does not.");
  // Every kept line has its reason before it.
  for (std::size_t i = 0; i < t.script.size(); ++i)
    if (t.script[i].starts_with("Shell ") && !t.script[i - 1].starts_with("Shell ")) {
      // Only the first Shell line of a run needs the remark before it, since a kept block has one
      // reason. The index cannot fall below zero because the script begins with a REM line.
      EXPECT_TRUE(t.script[i - 1].starts_with("REM Not translated: ")) << t.script[i];
    }
}

TEST(BatchTranslate, StatementsStayWithinTheColumnsOfACompiledProgram) {
  const std::string long_text(600, 'x');
  // The input forces splitting: texts far longer than one literal piece, a trailing blank in the
  // value, and an apostrophe, which no literal can contain.
  const Lines script =
      translate_batch({"@echo off", "set a=" + long_text + " ", "echo %a%" + long_text + "'" + long_text}).script;
  for (const std::string& line : script) {
    SCOPED_TRACE(line);
    // The bound is looser than the translator's own limit of 200.
    if (line.starts_with("LINKVAR") || line.starts_with("IF") || line.starts_with("DEC")) {
      EXPECT_LE(line.size(), 220u);
    }
    EXPECT_FALSE(line.ends_with(" "));
  }
}

}  // namespace
}  // namespace vx::batch
