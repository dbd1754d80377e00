// Tests of the script checker: each wrong script gives one finding, at its
// place, with its code, what was expected and found, and the fix where one
// exists; correct scripts give none.
#include "language/script_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "language/diagnostic_codes.h"
#include "language/translator.h"

namespace vx {
namespace {

// Cuts at each newline and keeps empty pieces, so the result has one line more than the script has
// newlines: "a\n" gives "a" and "", and an empty script gives one empty line. expect_one relies on
// this when it takes the number of lines as the number of the last one.
std::vector<std::string> split(std::string_view script) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = script.find('\n');
    lines.emplace_back(script.substr(0, end));
    if (end == std::string_view::npos) return lines;
    script.remove_prefix(end + 1);
  }
}

// Writes one text line per finding, such as "1:1-7 VX0101 ... => [ECHOLN]", and an empty string
// exactly when there are no findings. Besides explaining failures it serves as the comparison of
// two checks, so a Finding member left out here is not compared there. A replacement by nothing
// shows as "=> []", a missing one as no arrow at all.
std::string describe(const ScriptCheck& check) {
  std::string text;
  for (const Finding& f : check.findings)
    text += std::to_string(f.line) + ":" + std::to_string(f.column) + "-" + std::to_string(f.end_column) + " " +
            std::string(f.code) + " " + f.message + (f.replacement ? " => [" + *f.replacement + "]" : "") + "\n";
  return text;
}

// The one finding of a script (lines joined by "\n"): on its last line.
struct OneFinding {
  std::string script;
  std::string code;
  // Columns count from 1 and end_column is the one just behind the marked text: ECOHLN at the
  // start of a line is 1 to 7.
  int column, end_column;
  std::string message_part;  // a piece of the message
  // Without a value the finding must offer no replacement; an empty string means that the marked
  // columns are to be deleted. The two compare as different.
  std::optional<std::string> replacement;
  // Set only where the finding stands before the last line, as with a second %a that a GOTO still
  // follows.
  int line = 0;  // 0: the last
};

// The line with the finding's replacement in its columns (characters, a
// valid UTF-8 sequence one each).
std::string with_replacement(const std::string& line, const Finding& f) {
  // Turns columns into byte offsets by walking the line from its start. For 17 to 18 in "CALCVAR
  // [a]=[a]+1", from becomes 16 and to 17, so the 1 gives way to '1'. The finding must have a
  // replacement, since it is dereferenced without a test.
  std::size_t from = 0, column = 1;
  const auto step = [&](std::size_t i) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a one-byte
    // character; the cast keeps the comparisons below right.
    const auto lead = static_cast<unsigned char>(line[i]);
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off at the end of the line must not carry the offset past it, or substr would
    // throw for a start behind the end.
    return std::min(n, line.size() - i);
  };
  while (column < static_cast<std::size_t>(f.column) && from < line.size()) from += step(from), ++column;
  // The second walk goes on from the first with the same column counter. If the line ends before
  // the finding's column, both offsets stay at its end and the replacement is appended, which is
  // what a finding marked just behind the line needs.
  std::size_t to = from;
  while (column < static_cast<std::size_t>(f.end_column) && to < line.size()) to += step(to), ++column;
  return line.substr(0, from) + *f.replacement + line.substr(to);
}

// A suggested replacement, applied, mends what the finding said.
void expect_mended(const std::string& script, const Finding& f) {
  std::vector<std::string> lines = split(script);
  // Finding lines count from 1, the vector from 0. Only this one line changes, so the check below
  // sees the rest of the script as it was.
  lines[static_cast<std::size_t>(f.line - 1)] = with_replacement(lines[static_cast<std::size_t>(f.line - 1)], f);
  // Only the same code on the same line counts as not mended. Other findings may remain or come
  // up, because a replacement answers for its own finding alone.
  for (const Finding& after : check_script(lines).findings)
    EXPECT_FALSE(after.line == f.line && after.code == f.code)
        << "still " << after.code << " after the replacement: " << lines[static_cast<std::size_t>(f.line - 1)];
}

// The failed ASSERT below leaves only this function, so a caller's loop still runs its remaining
// cases; the trace names the script a failure belongs to.
void expect_one(const OneFinding& c) {
  SCOPED_TRACE(c.script);
  const ScriptCheck check = check_script(split(c.script));
  // Must come before findings[0] is read. It also makes every case prove that its script causes no
  // second finding.
  ASSERT_EQ(check.findings.size(), 1u) << describe(check);
  const Finding& f = check.findings[0];
  if (f.replacement) expect_mended(c.script, f);
  EXPECT_EQ(f.line, c.line ? c.line : static_cast<int>(split(c.script).size()));
  EXPECT_EQ(f.code, c.code);
  EXPECT_EQ(f.column, c.column);
  EXPECT_EQ(f.end_column, c.end_column);
  EXPECT_NE(f.message.find(c.message_part), std::string::npos) << f.message;
  // Compares the optionals themselves, so an unexpected replacement fails just as a missing or
  // different one does.
  EXPECT_EQ(f.replacement, c.replacement);
}

TEST(ScriptCheck, Statements) {
  // Most scripts that use [a] declare it first, because an undeclared name can give a finding of
  // its own and expect_one accepts only one. The marked columns may run to the end of the line: in
  // "IF [a]='yes ECHOLN ok" the open quote is column 8 and the line has 21 characters, hence 8 to
  // 22.
  const OneFinding cases[] = {
      {"ECOHLN Hello", "VX0101", 1, 7, "expected a statement keyword such as ECHOLN, DEC or IF: found \"ECOHLN\"; did you mean ECHOLN?", "ECHOLN"},
      {"FOO bar", "VX0101", 1, 4, "found \"FOO\"", std::nullopt},
      {"=> a note", "VX0119", 1, 3, "write REM", "REM"},
      {"\tECHOLN tabbed", "VX0101", 1, 2, "a tab in front of it", " "},
      {"  \xC3\xA4 x", "VX0101", 3, 4, "found \"\xC3\xA4\"", std::nullopt},  // one character, not two bytes
      {"ECHOLN x\n   ", "VX0102", 1, 4, "blanks only", ""},
      {"ECHOLINE hi", "VX0103", 1, 9, "so ECHO prints \"INE hi\"; did you mean ECHOLN?", "ECHOLN"},
      {"%x\nGOTOO x", "VX0103", 1, 6, "GOTO seeks the label \"% x\"", "GOTO"},
      {"ECHOLNHello", "VX0103", 1, 12, "expected a blank behind the keyword ECHOLN", "ECHOLN Hello"},
      {"DEC [a]\nECHOLN [a", "VX0104", 8, 10, "expected \"]\" behind the variable name: found \"[a\"", std::nullopt},
      {"DEC [a]\nIF [a]='yes ECHOLN ok", "VX0105", 8, 22, "expected \"'\" to close the text", std::nullopt},
      {"DEC [a]\nECHOLN [a] tail", "VX0106", 11, 16, "ECHOLN prints only the value of [a]: the text behind it, \"tail\", is ignored", std::nullopt},
      {"ECHOLN [1] Doom", "VX0106", 8, 16, "no DEC declares: the line prints nothing", std::nullopt},
      {"DEC [a]\nINPUT a", "VX0107", 7, 8, "INPUT needs [name]", "[a]"},
      {"DEC a", "VX0108", 5, 6, "DEC needs [name],[name],...: found \"a\"", "[a]"},
      {"LET a hello", "VX0109", 5, 6, "LET needs [name] and a value", std::nullopt},
      {"DEC [a]\nCALCVAR [a]=[a]", "VX0110", 9, 16, "CALCVAR needs [name]=operand+operand, each operand 'number' or [name]: found one operand only", std::nullopt},
      {"DEC [a]\nCALCVAR [a]=[a]+1", "VX0110", 17, 18, "found \"1\"", "'1'"},
      {"DEC [a]\nCALCVAR [a]=[a] + '1'", "VX0110", 16, 19, "blanks around the operator", "+"},
      {"CALCVAR", "VX0110", 8, 9, "found nothing", std::nullopt},  // marked just behind the line
      {"DEC [t]\nLINKVAR [t]='ab'", "VX0111", 9, 17, "LINKVAR needs", std::nullopt},
      {"DEC [a]\nIF [a]=x ECHOLN yes", "VX0112", 8, 9, "IF compares [name] with 'text' or [name]: found \"x\"", "'x'"},
      {"DEC [a]\nIF [a]<>'y' ECHOLN no", "VX0112", 7, 9, "write IF NOT [a]=", std::nullopt},
      {"DEC [a]\nIF [a] = 'x' ECHOLN yes", "VX0112", 7, 10, "one character between them: found \" = \"", "="},
      {"DEC [a]\nIF [a]='x'ECHO yes", "VX0112", 11, 12, "of which vxi runs \"CHO yes\"", " E"},
      {"DEC [a]\nIF [a]='x'", "VX0113", 1, 11, "expected a statement behind the condition", std::nullopt},
      {"ECHOLN", "VX0114", 1, 7, "for an empty line write ECHOLN.", "ECHOLN."},
      {"CLS", "VX0114", 1, 4, "CLS 0", "CLS 0"},
      {"DEC [a]\nLET [a]", "VX0114", 1, 8, "vxc refuses LET without its operand", std::nullopt},
      {"DEC [a]\nIF [a]='x'  ECHOLN yes", "VX0115", 12, 13, "leave one blank", ""},
      {"DEC [a],[b]\nCALCVAR [a]=[b]+'1'  ", "VX0115", 20, 22, "blanks at the end of the line", ""},
      {"DEC [name]\nECHOLN Hello [name]", "VX0117", 14, 20, "[name] is printed as it stands", std::nullopt},
  };
  for (const OneFinding& c : cases) expect_one(c);
}

TEST(ScriptCheck, Variables) {
  // An undeclared variable is marked without its brackets, so the replacement is the bare name: in
  // "ECHOLN [nmae]" columns 9 to 13 become name and the brackets stay. In "DEC [a], [b]" the blank
  // at column 9 is what goes, as it would otherwise belong to the second name.
  const OneFinding cases[] = {
      {"DEC [name]\nECHOLN [nmae]", "VX0201", 9, 13, "expected a declared variable: no DEC declares [nmae]; did you mean [name]?", "name"},
      {"DEC [Count]\nLET [count] 1", "VX0201", 6, 11, "did you mean [Count]?", "Count"},
      {"INPUT [answer]", "VX0201", 8, 14, "no DEC declares [answer]", std::nullopt},
      {"DEC [a], [b]\nECHOLN [b]", "VX0202", 9, 10, "DEC declares a variable named \"[b\"", "", 1},  // [b] not reported again
      {"DEC [a] [b]", "VX0203", 8, 9, "expected a comma between the names", ","},
      {"DEC [a]\nDEC [a]", "VX0204", 6, 7, "declared on line 1 already", std::nullopt},
      {"DEC [csrlin]", "VX0204", 6, 12, "built-in", std::nullopt},
  };
  for (const OneFinding& c : cases) expect_one(c);

  // The 498th declaration finds no slot.
  std::string names = "DEC [v1]";
  // Starts at 2 because v1 is in the string already, so the line declares exactly 498 names and
  // the first 497 must pass without a finding.
  for (int i = 2; i <= 498; ++i) names += ",[v" + std::to_string(i) + "]";
  const ScriptCheck check = check_script({names});
  ASSERT_EQ(check.findings.size(), 1u) << describe(check);
  EXPECT_EQ(check.findings[0].code, "VX0205");
  // rfind gives the offset of the last name's bracket from 0, and adding 1 makes it a column. This
  // holds because the line is plain ASCII, where bytes and characters agree. Unlike VX0201, this
  // finding starts at the bracket.
  EXPECT_EQ(check.findings[0].column, static_cast<int>(names.rfind('[')) + 1);
}

TEST(ScriptCheck, LabelsAndFlow) {
  const OneFinding cases[] = {
      {"%loop\nGOTO lop", "VX0301", 6, 9, "no line is %lop, so the run ends here without a word; did you mean %loop?", "loop"},
      {"GOTO nowhere", "VX0301", 6, 13, "no line is %nowhere", std::nullopt},
      {"%a\n%a\nGOTO a", "VX0302", 1, 3, "%a is defined on line 1 already", std::nullopt, 2},
      {"%loop\nGOTO Loop", "VX0303", 6, 10, "labels count letter case", "loop"},
      {"GOTO done\nECHOLN never\nECHOLN nor this\n%done", "VX0304", 1, 13, "up to line 3", std::nullopt},
      {"GOTO", "VX0305", 1, 5, "GOTO needs a label", std::nullopt},
  };
  for (OneFinding c : cases) {
    if (c.code == "VX0304") {  // on its first line
      const ScriptCheck check = check_script(split(c.script));
      // Here a failed ASSERT ends the whole test with the cases still to come, not just this one
      // case as in expect_one.
      ASSERT_EQ(check.findings.size(), 1u) << describe(check);
      EXPECT_EQ(check.findings[0].line, 2);
      EXPECT_NE(check.findings[0].message.find(c.message_part), std::string::npos);
      continue;
    }
    expect_one(c);
  }
}

TEST(ScriptCheck, Values) {
  // Several values lie just outside their range: 8 for BACK, 81 for XCUR, 26 for YCUR.
  // CorrectScriptsGiveNothing holds the matching limits 7, 80 and 25, so a changed range needs
  // both tables changed. A CALCVAR result carries a leading blank, which is why '40' never matches
  // and ' 40' is suggested. In "LET [a] = 5" columns 8 to 11 are the sign with both blanks, and
  // replacing them by "=" leaves "LET [a]=5".
  const OneFinding cases[] = {
      {"TEXT 40", "VX0401", 6, 8, "expected a colour 0 to 31: found 40", std::nullopt},
      {"BACK 8", "VX0401", 6, 7, "background colour 0 to 7", std::nullopt},
      {"CLS 9", "VX0401", 5, 6, "background colour 0 to 7", std::nullopt},
      {"XCUR 81", "VX0402", 6, 8, "expected a column 1 to 80", std::nullopt},
      {"YCUR 0.4", "VX0402", 6, 9, "which rounds to 0", std::nullopt},
      {"YCUR 26", "VX0402", 6, 8, "a row 1 to 25", std::nullopt},
      {"XCUR 0", "VX0403", 6, 7, "XCUR 0 changes nothing", std::nullopt},
      {"TEXT red", "VX0404", 6, 9, "found \"red\", which counts as 0", std::nullopt},
      {"DEC [a]\nCALCVAR [a]=[a]+'x'", "VX0404", 17, 20, "expected a number in quotes", std::nullopt},
      {"DEC [i]\nCALCVAR [i]=[i]+'1'\nIF [i]='40' ECHOLN forty", "VX0405", 8, 12, "never equals '40'", "' 40'"},
      {"DEC [a]\nCALCVAR [a]=[a]/'0'", "VX0406", 16, 20, "division by '0' is skipped", std::nullopt},
      {"DEC [a],[b]\nCALCVAR [a]=[a]?[b]", "VX0407", 16, 17, "found \"?\"", std::nullopt},
      {"PAUSE 2.5", "VX0408", 7, 10, "2.5 is taken as 2", "2"},
      {"DEC [a]\nLET [a] 'yes'", "VX0409", 9, 14, "the quotes included", "yes"},
      {"DEC [a]\nLET [a] = 5", "VX0410", 8, 11, "[a] gets \"= 5\"", "="},
  };
  for (const OneFinding& c : cases) expect_one(c);
}

// What vxc compiles differently from what vxi runs (the compiler's warnings).
TEST(ScriptCheck, CompiledDifferences) {
  // The replacements make both ways of running agree: the "=" at column 5 of "TEXT=4" becomes a
  // blank, giving "TEXT 4", and the two blanks in columns 8 and 9 of "ECHO hi  " are deleted.
  const OneFinding cases[] = {
      {"%loop  \nGOTO loop", "VX0501", 6, 10, "line 1 is \"%loop  \"", std::nullopt},
      {"DEC [a]\nIF [a]='x' REM\n%here\nGOTO here", "VX0502", 6, 10, "\"%here\" of line 3 stands behind an IF condition", std::nullopt},
      {"GOTO sub\nEND\n%sub\nECHOLN in sub", "VX0503", 6, 9, "\"%sub\" of line 3 stands behind END", std::nullopt},
      {"ECHO hi  ", "VX0504", 8, 10, "the compiled program prints or stores the blanks", ""},
      {"DEC [b]\nLET [b] hi  ", "VX0504", 11, 13, "blanks at the end", ""},
      {"BEEP", "VX0506", 1, 5, "vxi does not know it", std::nullopt},
      {"TEXT=4", "VX0507", 5, 6, "vxi reads \"=4\" as 0 while a compiled program reads \"4\" as 4", " "},
  };
  for (const OneFinding& c : cases) {
    if (c.code == "VX0502" || c.code == "VX0503") {  // the finding is on the GOTO line
      const ScriptCheck check = check_script(split(c.script));
      // These scripts may give other findings too, so the wanted code is searched for instead of
      // counted. Without the flag, a check that lacks the code would pass, since the loop would
      // then compare nothing.
      bool found = false;
      for (const Finding& f : check.findings)
        if (f.code == c.code) {
          found = true;
          EXPECT_EQ(f.line, c.code == "VX0502" ? 4 : 1);
          EXPECT_NE(f.message.find(c.message_part), std::string::npos) << f.message;
        }
      EXPECT_TRUE(found) << describe(check);
      continue;
    }
    expect_one(c);
  }
  // An IF that guards only a comment: its condition guards the next
  // statement, over blank lines, "=>" comments and lines vxc refuses.
  const ScriptCheck check = check_script(split("DEC [a]\nIF NOT [a]='x' REM only\n\n=> note\nECHOLN y"));
  bool found = false;
  for (const Finding& f : check.findings)
    if (f.code == "VX0505") {
      found = true;
      EXPECT_EQ(f.line, 2);
      EXPECT_NE(f.message.find("guards the statement of line 5 instead"), std::string::npos) << f.message;
    }
  EXPECT_TRUE(found) << describe(check);
  // Here the IF is the last line, so there is no statement to name and the message has another
  // wording. The lower-case rem also shows that the keyword is known in either letter case.
  const ScriptCheck at_end = check_script(split("DEC [a]\nIF [a]='x' rem"));
  ASSERT_EQ(at_end.findings.size(), 1u) << describe(at_end);
  EXPECT_NE(at_end.findings[0].message.find("no statement follows"), std::string::npos);
}

// Scripts a compiled program runs as vxi does: no VX05xx finding.
TEST(ScriptCheck, SourcesThatCompileAsTheyRun) {
  // Counterparts of the VX05xx cases above: blanks behind a variable, a number or a bare keyword,
  // a label behind blanks, and a GOTO to a label that does not stand behind an IF or END.
  const char* scripts[] = {
      "%top\nECHO hi\nGOTO top",
      "GOTO later\n%later\nEND",
      "  %indented\nGOTO indented",
      "DEC [a],[b]  \nLET [a] [b]  \nECHO [a]  \nECHO.  \nTEXT 4  \nSHELL [a]  \nPAUSE 1  ",
      "DEC [a],[b]\nIF [a]='x' ECHO yes\nIF [a]='x' IF [b]='y' GOTO out\n%out",
      "=> a comment  \n\nREM trailing  ",
  };
  // Only the code's prefix is tested, so findings of other groups are allowed. Looping over a
  // member of the returned object is sound because the range keeps the whole temporary alive until
  // the loop ends.
  for (const char* script : scripts)
    for (const Finding& f : check_script(split(script)).findings)
      EXPECT_FALSE(f.code.starts_with("VX05")) << script << ": " << f.message;
}

TEST(ScriptCheck, LabelsTheCompiledProgramDoesNotFind) {
  // The trailing blanks count as part of the label sought: "loop" fills columns 6 to 9 and the
  // blanks 10 and 11, hence the end at 12. Behind an IF, columns still count from the start of the
  // line, so gone begins at 17.
  const OneFinding cases[] = {
      {"%loop\nGOTO loop  ", "VX0501", 6, 12, "this GOTO seeks \"%loop  \"", std::nullopt},
      {"DEC [a]\nIF [a]='1' GOTO gone\nECHO x", "VX0301", 17, 21, "no line is %gone", std::nullopt, 2},
  };
  for (const OneFinding& c : cases) expect_one(c);
  // The IF with nothing behind it names the line whose statement it guards
  // when compiled, over blank lines, "=>" comments and lines vxc refuses.
  const ScriptCheck check = check_script(split("DEC [a]\nIF [a]='x'\n\n=> note\nFOO\nECHO y"));
  ASSERT_FALSE(check.findings.empty());
  EXPECT_EQ(check.findings[0].code, "VX0113");
  EXPECT_NE(check.findings[0].message.find("guards the next line's statement instead (line 6)"), std::string::npos)
      << check.findings[0].message;
}

TEST(ScriptCheck, TrailingBlanksOnlyWhereTheyChangeWhatIsDone) {
  // Each line runs behind one DEC that declares the names it uses, so that any finding must come
  // from the blanks. The last entry declares [d] and [e], which are not in that DEC, to avoid a
  // duplicate.
  for (const char* line : {"LET [b] [c]  ", "ECHOLN [a] ", "ECHO. ", "SHELL ls  ", "SHELL [cmd] ", "CLS 1 ",
                           "XCUR 10  ", "INPUT [a] ", "ECHOLN hi ", "DEC [d],[e]  "}) {
    const ScriptCheck check = check_script({"DEC [a],[b],[c],[cmd]", line});
    for (const Finding& f : check.findings) ADD_FAILURE() << line << ": " << f.message;
  }
  // The contrast to the loop: ECHO with plain text behind an IF does keep its trailing blank when
  // compiled, and this is the only finding.
  const ScriptCheck check = check_script({"DEC [a]", "IF [a]='x' ECHO yes "});
  ASSERT_EQ(check.findings.size(), 1u) << describe(check);
  EXPECT_EQ(check.findings[0].code, "VX0504");
}

TEST(ScriptCheck, CorrectScriptsGiveNothing) {
  // Besides the limits of the value ranges, these cover exceptions to other rules: built-in names
  // such as [csrlin] need no DEC, text behind END is not checked as statements, and a loop
  // compares its counter with ' 10', leading blank included.
  const char* scripts[] = {
      "DEC [a],[b]\nLET [a] x\n%top\nECHOLN [a]\nIF [a]='x' GOTO top\nEND",
      "\nREM anything\nREMARK too\nECHOLN [ownname]\nECHO [cmdln]\nECHOLN [csrlin]\nECHOLN.\nECHO.",
      "  %indented\nGOTO indented",
      "DEC [n]\nCALCVAR [n]='0'+'0'\n%loop\nCALCVAR [n]=[n]+'1'\nIF NOT [n]=' 10' GOTO loop\nHALT",
      "DEC [t],[a]\nLINKVAR [t]=[a]+' and '+[a]\nLINKVAR [t]='ab','cd'\nIF [t]=[a] IF [a]='y' ECHOLN both",
      "PAUSE\nPAUSE 2\nPAUSE key\nCLS 0\nCLS 1\nTEXT 0\nTEXT 31\nBACK 7\nXCUR 80\nYCUR 25\nSHELL echo hi",
      "DEC [a]\nLET [a]=hello\nLET [a] hello world\nLET [a] [a]\nINPUT [a]\nEXIT",
      "GOTO end\n%end\nEND\nnotes behind END are no statements",
      "DEC [r]\nCALCVAR [r]='10'-'4'*'2'\nCALCVAR [r]=[r]/'3'\nIF [r]='x' ECHOLN never",
      "DEC [i]\nINPUT [i]\nCALCVAR [i]=[i]+'1'\nIF [i]=' 40' ECHOLN forty",
      "DEC [a]\nIF [a]='' DEC [b]\nECHOLN [b]",  // a DEC an IF guards declares too
      "DEC [debug],[clean]\nECHOLN build.bat [debug] [clean]",  // a usage line lists its options
  };
  for (const char* script : scripts) {
    const ScriptCheck check = check_script(split(script));
    // Comparing the description with an empty string, rather than testing for no findings, makes a
    // failure print what was found.
    EXPECT_EQ(describe(check), "") << script;
  }
}

TEST(ScriptCheck, FindingsAndSymbolsInLineOrder) {
  const ScriptCheck check = check_script(split("DEC [x]\nGOTO b\n%b\nECHO [y]\nECHOLN [x]\nGOTO a"));
  ASSERT_EQ(check.findings.size(), 2u) << describe(check);
  EXPECT_EQ(check.findings[0].line, 4);
  EXPECT_EQ(check.findings[1].line, 6);
  struct Expected {
    ScriptSymbol::Kind kind;
    const char* name;
    int line, column, end_column;
    bool definition;
  };
  const Expected symbols[] = {
      {ScriptSymbol::Kind::kVariable, "x", 1, 6, 7, true},   {ScriptSymbol::Kind::kLabel, "b", 2, 6, 7, false},
      {ScriptSymbol::Kind::kLabel, "b", 3, 2, 3, true},      {ScriptSymbol::Kind::kVariable, "y", 4, 7, 8, false},
      {ScriptSymbol::Kind::kVariable, "x", 5, 9, 10, false}, {ScriptSymbol::Kind::kLabel, "a", 6, 6, 7, false},
  };
  // Has to be fatal, because the loop reads both lists by the same index.
  ASSERT_EQ(check.symbols.size(), std::size(symbols));
  for (std::size_t i = 0; i < std::size(symbols); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(check.symbols[i].kind, symbols[i].kind);
    EXPECT_EQ(check.symbols[i].name, symbols[i].name);
    EXPECT_EQ(check.symbols[i].line, symbols[i].line);
    EXPECT_EQ(check.symbols[i].column, symbols[i].column);
    EXPECT_EQ(check.symbols[i].end_column, symbols[i].end_column);
    EXPECT_EQ(check.symbols[i].definition, symbols[i].definition);
  }
}

// vxc asks for the findings alone and hands over its own translation of the
// lines it compiled (up to END): the findings are those of the full check.
TEST(ScriptCheck, TheCompilersCheckFindsTheSame) {
  const char* scripts[] = {
      "DEC [x]\nGOTO b\n%b\nECHO [y]\nECHOLN [x]\nGOTO a",
      "%loop  \nGOTO loop\nGOTO sub\nEND\n%sub\nECHOLN in sub",
      "DEC [a]\nIF [a]='x' REM\n%here\nGOTO here\nIF NOT [a]='x' REM only\n\n=> note\nECHOLN y",
      "  ECHO hi  \nDEC [b]\nLET [b] hi  \nBEEP\nTEXT=4\nECHO\nCLS\nIF [b]='1'  ECHO two blanks",
      "%\nGOTO\nGOTO \nIF [a]=[b]\nHALT\nECHOLN behind\nEND\nECHOLN behind END",
      "DEC [a]\nIF [a]='x' rem",
      "DEC [\xC3\xA4]\nECHO caf\xC3\xA9 [\xC3\xA4] \nGOTO l\xC3\xA4\n%l\xC3\xA4  ",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    const std::vector<std::string> lines = split(script);
    // The views point into the strings of lines, which must stay unchanged while the views are in
    // use.
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    // The compiler's line loop: every line up to the first END.
    std::vector<KeptTranslation> translated;
    for (const std::string_view line : views) {
      const std::string_view text = trim_leading_blanks(line);
      Translation t;
      if (!is_skipped_line(text)) translate_statement(text, t);
      // A skipped line adds an entry too, with its Translation left as constructed, so that entry
      // i stays the translation of line i.
      translated.push_back(*keep_translation(t, line));
      // Leaves after the append, so the END line has its entry. In the second script the list
      // holds 4 entries for 6 lines, and the checker has to accept the shorter list.
      if (t.result == Translation::Result::kEnd) break;
    }
    // The check without given translations, with symbols, is the measure for the three calls
    // below.
    const std::string full = describe(check_script(lines));
    const ScriptCheck alone = check_script(views, Symbols::kLeftOut);
    EXPECT_EQ(describe(alone), full);
    EXPECT_TRUE(alone.symbols.empty());
    EXPECT_EQ(describe(check_script(views, Symbols::kLeftOut, translated)), full);
    // Translations of the first lines only: the checker translates the rest.
    translated.resize(std::min<std::size_t>(translated.size(), 2));
    EXPECT_EQ(describe(check_script(views, Symbols::kLeftOut, translated)), full);
  }
}

// The lines come back as appended, whatever room was expected: none (a
// FIFO), too little (a file that grew while it was read), enough.
TEST(ScriptLines, KeepEveryLineAsAppended) {
  std::vector<std::string> appended;
  std::uint64_t bytes = 0;
  for (int i = 0; i < 3000; ++i) {
    // Every seventh line is empty and the others vary in length, so that neither empty lines nor a
    // fixed length can hide an error in where a line starts.
    appended.push_back(i % 7 == 0 ? "" : "ECHOLN line " + std::to_string(i) + std::string(i % 50, 'x'));
    bytes += appended.back().size() + 1;
  }
  for (const std::uint64_t expected : {std::uint64_t{0}, bytes / 10, bytes}) {
    SCOPED_TRACE(expected);
    ScriptLines lines;
    // Left out for 0, so that case covers an object that was never told a size.
    if (expected > 0) lines.expect_bytes(expected);
    for (const std::string& line : appended) lines.append(line);
    ASSERT_EQ(lines.size(), appended.size());
    // Read back only after all 3000 appends, so lines stored early must survive any later growth
    // of the storage. ASSERT stops at the first wrong line instead of reporting thousands.
    for (std::size_t i = 0; i < appended.size(); ++i) ASSERT_EQ(lines.lines()[i], appended[i]) << i;
    EXPECT_EQ(lines.expected_lines() > 0, expected > 0);
  }
}

// The bundled examples are correct scripts.
TEST(ScriptCheck, ExamplesGiveNothing) {
  for (const char* name : {"hello", "count", "colors", "menu"}) {
    // Binary mode leaves the line ends as they are in the file on every platform; the loop below
    // then removes the carriage return itself.
    std::ifstream file(std::string(VX_SOURCE_DIR) + "/examples/" + name + ".vx", std::ios::binary);
    // A file that did not open would otherwise be read as a script without lines.
    ASSERT_TRUE(file) << name;
    std::vector<std::string> lines;
    // getline drops the newline and, unlike split, gives no extra empty line for a newline at the
    // end of the file.
    for (std::string line; std::getline(file, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    EXPECT_EQ(describe(check_script(lines)), "") << name;
  }
}

}  // namespace
}  // namespace vx
