// Tests of the statement translation: the checks and results of every
// statement shape, then the .coc bytes that whole sources give.
#include "language/translator.h"
#include "language/coc_test_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vx {
namespace {

using Result = Translation::Result;

// {==== translate_statement ====

struct Case {
  std::string_view line;
  Result result;
  Statement kind = Statement::kStop;         // kCodeRecord
  std::string_view operand = {};             // kCodeRecord, kLabelRecord: before substitution
  StatementError error = StatementError::kUnknown;  // kError
  std::vector<std::string> conditions = {};  // condition texts, in order
  std::string_view shown = {};               // the line a report shows; "" = `line`
                                             // (without conditions)
};

Case record(std::string_view line, Statement kind, std::string_view operand) {
  return {line, Result::kCodeRecord, kind, operand};
}
Case error(std::string_view line, StatementError kind) {
  return {line, Result::kError, Statement::kStop, {}, kind};
}
constexpr StatementError kSyntax = StatementError::kSyntax;
constexpr StatementError kMissing = StatementError::kMissingValue;
constexpr StatementError kUnknown = StatementError::kUnknown;

// A variable name that puts its "]" at column `column` behind "ECHOLN [".
std::string echoln_closing_at(int column) {
  return "ECHOLN [" + std::string(static_cast<std::size_t>(column - 9), 'n') + "]";
}
const std::string kCloseAt253 = echoln_closing_at(253);
const std::string kCloseAt254 = echoln_closing_at(254);

void expect_translation(const Case& c) {
  SCOPED_TRACE(std::string(c.line));
  const Translation t = translate_statement(c.line);
  EXPECT_EQ(t.result, c.result);
  ASSERT_EQ(t.conditions.size(), c.conditions.size());
  for (std::size_t i = 0; i < c.conditions.size(); ++i)
    EXPECT_EQ(t.conditions[i], c.conditions[i]);
  EXPECT_EQ(t.line, c.shown.empty() && c.conditions.empty() ? c.line : c.shown);
  switch (c.result) {
    case Result::kCodeRecord:
      EXPECT_EQ(t.kind, c.kind);
      EXPECT_EQ(t.operand, c.operand);
      break;
    case Result::kLabelRecord: EXPECT_EQ(t.operand, c.operand); break;
    case Result::kError: EXPECT_EQ(t.error, c.error); break;
    case Result::kNothing:
    case Result::kEnd: break;
  }
}

TEST(TranslateStatement, Shapes) {
  const std::vector<Case> cases = {
      // ECHOLN and ECHO: the operand keeps the separating blank.
      record("echo hello", Statement::kEcho, " hello"),
      record("ECHOLN ", Statement::kEchoLine, " "),
      record("ECHOLN [name]", Statement::kEchoLine, " [name]"),
      record("ECHOLNX", Statement::kEchoLine, "X"),
      record("ECHO.", Statement::kEcho, "."),
      record("ECHO x [a", Statement::kEcho, " x [a"),  // "[" not at column 6
      error("ECHOLN", kMissing),
      error("ECHO", kMissing),
      error("ECHOLN [name", kSyntax),
      error("ECHO [a", kSyntax),
      // INPUT needs its "[" at column 7.
      record("INPUT [name]", Statement::kInput, "[name]"),
      error("INPUT name", kSyntax),
      error("INPUT [name", kSyntax),
      error("INPUT", kSyntax),
      // DEC: names in brackets, a comma asks for another one.
      record("DEC [a],[b],[d]", Statement::kDeclare, "[a],[b],[d]"),
      record("DEC [a] [b]", Statement::kDeclare, "[a] [b]"),
      error("DEC [a],b", kSyntax),
      error("DEC [a],", kSyntax),
      error("DEC", kSyntax),
      // PAUSE, SHELL, GOTO: an empty operand is accepted.
      record("PAUSE", Statement::kPause, ""),
      record("PAUSE 3", Statement::kPause, "3"),
      error("PAUSE [t", kSyntax),
      record("SHELL ls -l", Statement::kShell, "ls -l"),
      record("SHELL", Statement::kShell, ""),
      error("SHELL [command", kSyntax),
      record("GOTO", Statement::kGoto, ""),
      record("GOTO out", Statement::kGoto, "out"),
      // CLS: something behind the keyword, a blank will do.
      record("CLS 1", Statement::kClear, "1"),
      record("CLS ", Statement::kClear, ""),
      record("CLS [n]", Statement::kClear, "[n]"),
      error("CLS", kMissing),
      error("CLS [n", kSyntax),
      // TEXT, BACK, YCUR, XCUR: something at column 6.
      record("TEXT 14", Statement::kText, "14"),
      record("TEXT=4", Statement::kText, "4"),
      record("BACK [n]", Statement::kBack, "[n]"),
      record("YCUR [n]", Statement::kRow, "[n]"),
      record("XCUR 40", Statement::kColumn, "40"),
      error("TEXT", kMissing),
      error("YCUR ", kMissing),
      error("XCUR [n", kSyntax),
      // LET: a value behind the sign.
      record("LET [x]=abc", Statement::kLet, "[x]=abc"),
      record("LET [x]=[y]", Statement::kLet, "[x]=[y]"),
      error("LET [x]=", kMissing),
      error("LET [x]", kMissing),
      error("LET [x]=[y", kSyntax),
      error("LET x=1", kSyntax),
      // CALCVAR and LINKVAR: at least one operator and a second operand.
      record("CALCVAR [x]=[a]+'1'", Statement::kCalc, "[x]=[a]+'1'"),
      record("CALCVAR [x]=[a]+'1' ", Statement::kCalc, "[x]=[a]+'1' "),
      record("CALCVAR [x]='2'*'3'-[c]", Statement::kCalc, "[x]='2'*'3'-[c]"),
      record("LINKVAR [s]='a'+[b]", Statement::kLink, "[s]='a'+[b]"),
      error("CALCVAR [x]=[a]", kSyntax),
      error("CALCVAR [x]=[a]+'1'  ", kSyntax),
      error("LINKVAR [s]=[a]+'b", kSyntax),
      error("CALCVAR", kSyntax),
      // Statements without operand; EXIT writes the end-of-program record.
      record("BEEP", Statement::kBeep, ""),
      record("BEEP loud", Statement::kBeep, ""),
      record("HALT now", Statement::kHalt, ""),
      record("EXIT", Statement::kStop, ""),
      record("exit 3", Statement::kStop, ""),
      {"END", Result::kEnd},
      {"ENDE", Result::kEnd},
      {"end of it", Result::kEnd},
      // Labels, comments, unknown lines.
      {"%Loop", Result::kLabelRecord, Statement::kStop, "%Loop"},
      {"%", Result::kLabelRecord, Statement::kStop, "%"},
      {"REM x", Result::kNothing},
      {"rem", Result::kNothing},
      {"REMARK", Result::kNothing},
      error("\tECHO x", kUnknown),
      error("PRINT x", kUnknown),
      error("=>", kUnknown),  // the comment test is the line loop's
      // The limited scan reaches column 253 and no further.
      record(kCloseAt253, Statement::kEchoLine, std::string_view(kCloseAt253).substr(6)),
      error(kCloseAt254, kSyntax),
  };
  for (const Case& c : cases) expect_translation(c);
}

TEST(TranslateStatement, Conditions) {
  const std::vector<Case> cases = {
      {"IF [a]='x' ECHO yes", Result::kCodeRecord, Statement::kEcho, " yes", kUnknown, {"[a]='x'"}, "ECHO yes"},
      {"IF NOT [a]=[b] GOTO out", Result::kCodeRecord, Statement::kGoto, "out", kUnknown, {"NOT [a]=[b]"}, "GOTO out"},
      {"if not [a]=[b] goto out", Result::kCodeRecord, Statement::kGoto, "out", kUnknown, {"not [a]=[b]"}, "goto out"},
      // Exactly one character behind the condition is skipped, whatever it is.
      {"IF [a]=[b]-BEEP", Result::kCodeRecord, Statement::kBeep, "", kUnknown, {"[a]=[b]"}, "BEEP"},
      {"IF [a]=[b] IF [c]='d' BEEP", Result::kCodeRecord, Statement::kBeep, "", kUnknown, {"[a]=[b]", "[c]='d'"}, "BEEP"},
      {"IF [a]=[b] %Top", Result::kLabelRecord, Statement::kStop, "%Top", kUnknown, {"[a]=[b]"}, "%Top"},
      // END behind a condition ends the program only when it holds: the
      // end-of-program record, and the translation goes on.
      {"IF [a]=[b] END", Result::kCodeRecord, Statement::kStop, {}, kUnknown, {"[a]=[b]"}, "END"},
      // Nothing behind the condition: it guards the next record written.
      {"IF [a]=[b]", Result::kNothing, Statement::kStop, {}, kUnknown, {"[a]=[b]"}, ""},
      {"IF [a]='x y' ", Result::kNothing, Statement::kStop, {}, kUnknown, {"[a]='x y'"}, ""},
      // An error behind the condition shows the remainder; the condition stays.
      {"IF [a]=[b]  ECHO y", Result::kError, Statement::kStop, {}, kUnknown, {"[a]=[b]"}, " ECHO y"},
      {"IF [a]=[b] =>note", Result::kError, Statement::kStop, {}, kUnknown, {"[a]=[b]"}, "=>note"},
      {"IF [a]=[b] ECHO [x", Result::kError, Statement::kStop, {}, kSyntax, {"[a]=[b]"}, "ECHO [x"},
      // Errors in the condition itself.
      {"IF [a]=x ECHO y", Result::kError, Statement::kStop, {}, kSyntax, {}, "IF [a]=x ECHO y"},
      {"IF [a]<>[b] ECHO y", Result::kError, Statement::kStop, {}, kSyntax, {}, "IF [a]<>[b] ECHO y"},
      {"IF [a]='x ECHO y", Result::kError, Statement::kStop, {}, kSyntax, {}, "IF [a]='x ECHO y"},
      {"IF [a", Result::kError, Statement::kStop, {}, kSyntax, {}, "IF [a"},
      {"IF", Result::kError, Statement::kStop, {}, kSyntax, {}, "IF"},
  };
  for (const Case& c : cases) expect_translation(c);
}

// Random lines built from keywords and the characters the checks look at:
// nothing throws, and every operand is the tail of the text it belongs to,
// itself a tail of the line.
TEST(TranslateStatement, ArbitraryLinesNeverFail) {
  const std::vector<std::string_view> heads = {
      "ECHOLN", "ECHO", "INPUT", "DEC", "PAUSE", "CLS", "TEXT", "BACK", "IF", "IF NOT", "LET",
      "BEEP", "GOTO", "CALCVAR", "LINKVAR", "YCUR", "XCUR", "END", "%", "SHELL", "HALT", "REM", ""};
  const std::string_view characters = " []',=+ab1IF";
  unsigned state = 12345;
  auto next = [&state](unsigned bound) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % bound;
  };
  auto ends_with = [](std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string line(heads[next(static_cast<unsigned>(heads.size()))]);
    const unsigned length = next(8) == 0 ? 250 + next(10) : next(24);
    for (unsigned j = 0; j < length; ++j) line.push_back(characters[next(static_cast<unsigned>(characters.size()))]);
    SCOPED_TRACE(line);
    Translation t;
    ASSERT_NO_THROW(t = translate_statement(line));
    EXPECT_TRUE(ends_with(line, t.line));
    EXPECT_EQ(t.conditions.empty(), t.line.size() == line.size());
    if (t.result == Result::kCodeRecord || t.result == Result::kLabelRecord) {
      EXPECT_TRUE(ends_with(t.line, t.operand));
    }
  }
}

// A megabyte of conditions in front of one statement: each is taken off in
// turn, without copying the rest of the line for each.
TEST(TranslateStatement, LineOfManyConditions) {
  std::string line;
  for (int i = 0; i < 100000; ++i) line += "IF [a]=[b] ";
  line += "BEEP";
  const Translation t = translate_statement(line);
  EXPECT_EQ(t.result, Result::kCodeRecord);
  EXPECT_EQ(t.kind, Statement::kBeep);
  ASSERT_EQ(t.conditions.size(), 100000u);
  EXPECT_EQ(t.conditions.back(), "[a]=[b]");
  EXPECT_EQ(t.line, "BEEP");
}

// Each kind of statement error, from a line that gives it, with the text
// its report shows between the line number and the line.
TEST(TranslateStatement, ReportTexts) {
  const struct {
    std::string_view line;
    std::string_view report;
  } cases[] = {
      {"PRINT x", ": unknown error >>> "},
      {"INPUT name", ": syntax error >>> "},
      {"IF [a]=[b] ECHO [c", ": syntax error >>> "},
      {"ECHOLN", ": missing value or syntax >>> "},
      {"LET [x]=", ": missing value or syntax >>> "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const Translation t = translate_statement(c.line);
    ASSERT_EQ(t.result, Result::kError);
    EXPECT_EQ(report_text(t.error), c.report);
  }
}

// }====

// {==== The bytes of whole sources ====

using coc_test_bytes::kEndLine;
using coc_test_bytes::kGroupLine;
using coc_test_bytes::kHeader;
const std::string kBeep = "\x8C\x01";

// The .coc bytes of a source, as the line loop writes them: up to END, then
// the end marker.
std::string compile_source(const std::vector<std::string>& lines) {
  StringOutput out;
  CocWriter<StringOutput> writer(out);
  writer.write_header();
  std::string_view current_line;
  for (const std::string& line : lines)
    if (compile_line(writer, line, current_line).result == Result::kEnd) break;
  writer.write_end_marker();
  return out.bytes();
}

std::string repeat(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result.append(piece);
  return result;
}

std::vector<std::string> beeps(int count) { return std::vector<std::string>(count, "BEEP"); }

TEST(CompileSource, Layouts) {
  struct Layout {
    const char* name;
    std::vector<std::string> source;
    std::string code;  // the bytes behind the header
  };
  const std::vector<Layout> layouts = {
      {"empty source", {}, kEndLine},
      {"END first", {"END", "ECHO never"}, kEndLine},
      {"comments and blank lines", {"", "   ", "=> note", "  => note", "REM x"}, kEndLine},
      {"11 records", beeps(11), repeat(kBeep, 11) + kGroupLine + kEndLine},
      {"21 records", beeps(21), repeat(kBeep, 11) + kGroupLine + repeat(kBeep, 10) + kGroupLine + kEndLine},
      {"22 records", beeps(22),
       repeat(kBeep, 11) + kGroupLine + repeat(kBeep, 10) + kGroupLine + kBeep + kEndLine},
      // h and i are substituted, the blank is not.
      {"ECHO hi", {"ECHO hi"}, "\x3E uv\x01" + kEndLine},
      {"leading blanks go", {"    ECHO hi"}, "\x3E uv\x01" + kEndLine},
      {"label", {"%Start"}, "%Start\x01" + kEndLine},
      {"trailing blanks stay", {"GOTO x  "}, "\x95k  \x01" + kEndLine},
      {"INPUT brackets stay", {"INPUT [Name]"}, "\xAE[Anzr]\x01" + kEndLine},
      {"digits and marks", {"CLS 1", "ECHO a.b"}, "\xA2\x38\x01\x3E n_o\x01" + kEndLine},
      {"IF with its statement", {"IF [a]='x' ECHO yes"}, "\x80[n]='k'\x3E lrf\x01" + kEndLine},
      {"NOT is substituted", {"IF NOT [a]=[b] GOTO out"}, "\x80" "ABG [n]=[o]\x95" "bhg\x01" + kEndLine},
      {"IF without statement, last", {"IF [a]=[b]", "END"}, "\x80[n]=[o]" + kEndLine},
      {"IF without statement guards the next record",
       {"IF [a]=[b]", "=> note", "BEEP"}, "\x80[n]=[o]" + kBeep + kEndLine},
      {"condition stays when its statement fails", {"IF [a]=[b] ECHO [x"}, "\x80[n]=[o]" + kEndLine},
      {"errors write nothing", {"ECHO", "PRINT x", "INPUT x"}, kEndLine},
      {"byte 0x01 is copied", {"ECHO a\x01z"}, "\x3E n\x01m\x01" + kEndLine},
      {"bytes from 0x80 pass", {"ECHO \xB8\xFF"}, "\x3E \xB8\xFF\x01" + kEndLine},
      {"EXIT", {"EXIT now"}, "\x91\x01" + kEndLine},
      {"END behind a condition", {"IF [a]=[b] END", "BEEP", "END", "BEEP"},
       "\x80[n]=[o]\x91\x01" + kBeep + kEndLine},
      {"HALT", {"HALT"}, "\x2A\x01" + kEndLine},
      // A condition sits in the group of the record behind it.
      {"condition behind the 11th record", [] {
         std::vector<std::string> s = beeps(11);
         s.push_back("IF [a]=[b] BEEP");
         return s;
       }(),
       repeat(kBeep, 11) + kGroupLine + "\x80[n]=[o]" + kBeep + kEndLine},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    EXPECT_EQ(compile_source(layout.source), kHeader + layout.code);
  }
}

TEST(CompileSource, ThousandsOfRecordsInGroupsOfTen) {
  const int kRecords = 5000;
  const std::string bytes = compile_source(beeps(kRecords));
  ASSERT_EQ(bytes.substr(0, kHeader.size()), kHeader);
  std::vector<std::string> groups;
  for (std::size_t start = kHeader.size(); start < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    groups.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  // 11, then 10 each: 5000 = 11 + 498 * 10 + 9.
  ASSERT_EQ(groups.size(), 1u + 498u + 1u);
  EXPECT_EQ(groups.front(), repeat(kBeep, 11) + "\x1B\x01");
  for (std::size_t i = 1; i + 1 < groups.size(); ++i) EXPECT_EQ(groups[i], repeat(kBeep, 10) + "\x1B\x01") << i;
  EXPECT_EQ(groups.back(), repeat(kBeep, 9) + "\x02\x01");
}

TEST(CompileLine, CurrentLineIsWhatAReportShows) {
  StringOutput out;
  CocWriter<StringOutput> writer(out);
  std::string_view current_line;
  compile_line(writer, "   echo hi  ", current_line);
  EXPECT_EQ(current_line, "echo hi  ");
  compile_line(writer, "  IF [a]=[b] IF [c]=[d] ECHO [x", current_line);
  EXPECT_EQ(current_line, "ECHO [x");
  compile_line(writer, "  => note", current_line);
  EXPECT_EQ(current_line, "=> note");
}

// }====

}  // namespace
}  // namespace vx
