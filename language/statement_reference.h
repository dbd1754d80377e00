// What the language reference (man 7 vorlix) says about each statement, in
// its own words, one row per kind of the statement table: the operand forms,
// the text, and what an editor inserts for it. The language server's hover
// and completion show these; a test checks that the manual holds every form
// and every text as written here, so that the two cannot drift apart.
//
// Keep in step with kStatements (language/statement_table.h) and with the
// STATEMENTS section of man/vorlix.7.
#pragma once

#include <array>
#include <string_view>

#include "language/statement_table.h"

namespace vx {

// Holds the reference rows for the statements and the built-in variables as compile-time data,
// with a lookup by kind and a check that runs while compiling. The statement table in
// statement_table.h sets the order: row i here belongs to row i there, statement_reference() turns
// a kind straight into an index, and references_in_step() compares both tables row by row so that
// a shifted row stops the build. The string views point at string literals, which live as long as
// the program, so a row can be copied freely and nothing has to be freed.
struct StatementReference {
  // Repeats what the row's index already implies, so that references_in_step() has something to
  // compare. The lookup itself never reads it.
  Statement kind;
  // Separate forms are divided by \n with none after the last, so "ECHOLN text\nECHOLN
  // [name]\nECHOLN." splits into three lines.
  std::string_view forms;    // the operand forms, one a line, as the manual writes them
  // Positions in these texts count from 1 at the first letter of the keyword: in ECHOLN [name] the
  // blank is 7 and the [ is 8. Statements that the manual treats together carry the same text in
  // full, as TEXT and BACK, XCUR and YCUR, or HALT, EXIT and END do, so a change of wording has to
  // be made in each copy.
  std::string_view text;     // the manual's words on the statement
  // Must begin with the keyword exactly as kStatements spells it, or the build stops. The numbers
  // give the order in which the editor visits the places, and the word behind the colon is the
  // text shown until it is replaced: IF starts out as IF [name]='text' statement. In this syntax a
  // literal $ or } needs a backslash.
  std::string_view snippet;  // what completion inserts: the keyword with its operands
                             // (LSP snippet syntax: ${1:name} is a place to fill in)
};

// The size comes from kStatements, so a row too many does not compile. A row too few would leave
// the last element value-initialized, with kind 0 and empty views, which the check below then
// compares with the real last statement. Insert a new row at the same place as in kStatements, not
// simply at the end.
inline constexpr std::array<StatementReference, kStatements.size()> kStatementReferences{{
    {Statement::kEchoLine, "ECHOLN text\nECHOLN [name]\nECHOLN.",
     "Prints a line. With [ at position 8 it prints the variable's value (and nothing at all, not "
     "even the line end, when the name is not declared); with . at position 7 an empty line; "
     "otherwise the text from position 8 on. ECHOLN alone prints an empty line too.",
     "ECHOLN ${1:text}"},
    {Statement::kEcho, "ECHO text\nECHO [name]\nECHO.",
     "The same without a line end, the positions two less: [ at 6, text from 6 on. ECHO. prints "
     "one blank, the way to print a blank at the end of a text.",
     "ECHO ${1:text}"},
    {Statement::kInput, "INPUT [name]",
     "Reads a typed line into the variable (name from position 8), without a prompt; the cursor "
     "moves to the next row. Blanks at both ends of the answer and enclosing double quotes are "
     "removed; an answer with a comma outside quotes is asked for again. Nothing is read when the "
     "name is not declared.",
     "INPUT [${1:name}]"},
    {Statement::kDeclare, "DEC [a],[b],...",
     "Declares variables. The first name starts at position 6; a comma right behind a ] leads to "
     "the next name two characters further, so the names are written without blanks between "
     "them. DEC [a] [b] declares only a.",
     "DEC [${1:name}]"},
    {Statement::kPause, "PAUSE n\nPAUSE [name]",
     "Waits n seconds, rounded (literal from position 7); a key pressed ends the wait early. "
     "PAUSE, PAUSE 0 and PAUSE with text that holds no number wait for a key. The variable form "
     "waits only when the value is above 0.",
     "PAUSE ${1:1}"},
    {Statement::kShell, "SHELL command line\nSHELL [name]",
     "Runs the command line (literal from position 7) through the command interpreter and waits "
     "for it; its outcome is not reported.",
     "SHELL ${1:command}"},
    {Statement::kClear, "CLS n\nCLS [name]",
     "Clears the screen (literal from position 5, variable [ at 5). A number above 0 first makes "
     "it the background colour, for the cleared screen and later text. CLS alone clears in the "
     "background colour in force.",
     "CLS ${1:0}"},
    {Statement::kText, "TEXT n",
     "Sets the text (foreground) or the background colour for later output; a value of -1 or "
     "below is ignored. The number is read from position 5, the separator included (TEXT=4 reads "
     "\"=4\", which gives 0); a variable form has its [ at 6. Foreground colours are 0 to 31, "
     "background colours 0 to 7: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 "
     "light grey, 8 dark grey, 9 light blue, 10 light green, 11 light cyan, 12 light red, 13 "
     "light magenta, 14 yellow, 15 white; 16 to 31 are the colours 0 to 15 blinking.",
     "TEXT ${1:7}"},
    {Statement::kBack, "BACK n",
     "Sets the text (foreground) or the background colour for later output; a value of -1 or "
     "below is ignored. The number is read from position 5, the separator included (TEXT=4 reads "
     "\"=4\", which gives 0); a variable form has its [ at 6. Foreground colours are 0 to 31, "
     "background colours 0 to 7: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 "
     "light grey, 8 dark grey, 9 light blue, 10 light green, 11 light cyan, 12 light red, 13 "
     "light magenta, 14 yellow, 15 white; 16 to 31 are the colours 0 to 15 blinking.",
     "BACK ${1:0}"},
    {Statement::kColumn, "XCUR n",
     "Moves the cursor to column n (1 to 80) of its row, or to row n (1 to 25) in its column; "
     "positions as for TEXT. Values of 0 and below are ignored.",
     "XCUR ${1:1}"},
    {Statement::kRow, "YCUR n",
     "Moves the cursor to column n (1 to 80) of its row, or to row n (1 to 25) in its column; "
     "positions as for TEXT. Values of 0 and below are ignored.",
     "YCUR ${1:1}"},
    {Statement::kIf, "IF [name] 'text' statement\nIF [name] [other] statement\nIF NOT [name] ...",
     "Compares the variable's value with the literal or the other variable (same length, same "
     "characters, case counts); with NOT the test is negated. The first name starts at position 5 "
     "(9 behind NOT), one separator character stands between the operands and one in front of "
     "the statement. When the test holds, the rest of the line is carried out as a statement of "
     "its own; any statement may stand there, another IF and GOTO included. Numbers compare as "
     "text: IF [n] '5' fails for \" 5\", which IF [n] ' 5' matches.",
     "IF [${1:name}]='${2:text}' ${3:statement}"},
    {Statement::kLet, "LET [target] text\nLET [target] [source]",
     "Assigns the rest of the line behind the one separator, or copies a variable. Quotes are not "
     "special here: LET [a] 'x' stores the three characters 'x'.",
     "LET [${1:target}] ${2:text}"},
    {Statement::kCalc, "CALCVAR [target]=operand op operand ...",
     "Arithmetic: every operand is a variable [name] or a literal 'number', written right behind "
     "one another with one operator character between them: +, -, * or /. Evaluation goes "
     "strictly from left to right: CALCVAR [n]='10'-'4'*'2' stores \" 12\". Division by zero "
     "leaves the value unchanged; any other operator character changes nothing. At least two "
     "operands are needed. The target name starts at position 10.",
     "CALCVAR [${1:target}]=[${2:name}]+'${3:1}'"},
    {Statement::kLink, "LINKVAR [target]=operand operand ...",
     "Joins texts, with the shape of CALCVAR; the character between two operands is not "
     "examined: LINKVAR [t]=[a]+' x' appends a blank and x to the value of a.",
     "LINKVAR [${1:target}]=[${2:name}]+'${3:text}'"},
    {Statement::kGoto, "GOTO label",
     "Continues behind the first line that, with blanks at both ends removed, equals %label "
     "exactly, case included (label from position 6 to the end of the line). GOTO Loop does not "
     "find %loop. A GOTO whose label no line holds ends the program silently.",
     "GOTO ${1:label}"},
    {Statement::kHalt, "HALT",
     "End the program. A script without them ends after its last line.", "HALT"},
    {Statement::kBeep, "BEEP", "BEEP sounds a tone (the terminal's bell).", "BEEP"},
    {Statement::kStop, "EXIT",
     "End the program. A script without them ends after its last line.", "EXIT"},
    {Statement::kEnd, "END",
     "End the program. A script without them ends after its last line.", "END"},
    {Statement::kLabel, "%label", "A label line; nothing is done.", "%${1:label}"},
    {Statement::kRemark, "REM text", "A comment.", "REM ${1:comment}"},
}};

// Takes constant time, without a search. This relies on the enumerators of Statement being
// numbered from 0 in row order, and the index is not range checked, so kind must be a real
// enumerator and not a cast from an arbitrary number. The reference returned points into the
// constant table and stays valid for the whole run.
constexpr const StatementReference& statement_reference(Statement kind) {
  return kStatementReferences[static_cast<std::size_t>(kind)];
}

/// The colours 0 to 15 by number, as the manual names them; 16 to 31 are
/// these blinking.
inline constexpr std::array<std::string_view, 16> kColourNames{
    "black",     "blue",       "green",       "cyan",      "red",           "magenta",
    "brown",     "light grey", "dark grey",   "light blue", "light green",  "light cyan",
    "light red", "light magenta", "yellow",   "white"};

/// The built-in variables, in the manual's words.
struct BuiltinVariable {
  // Written without the square brackets that surround a variable in the statement forms.
  std::string_view name;
  std::string_view text;
};
// Unlike the statement rows, these have no enum behind them and take no part in the compile-time
// check, so a row is found by its name. The blank in csrlin's value matters to scripts: going by
// the IF text above, IF [csrlin] '5' fails in row 5 and IF [csrlin] ' 5' matches.
inline constexpr std::array<BuiltinVariable, 3> kBuiltinVariables{{
    {"ownname", "The script name in upper case (in vxi), or the program's full path (in a compiled program)."},
    {"cmdln", "Empty in vxi; in a compiled program the arguments it was started with, letters raised to upper case."},
    {"csrlin", "The cursor row as number text, for example \" 5\", refreshed before every line."},
}};

namespace detail {
// Both conditions are needed. The prefix test alone is loose, since a snippet beginning with
// ECHOLN also begins with ECHO, and the kind alone says nothing about the snippet. The forms and
// the text are not looked at here.
constexpr bool references_in_step() {
  // One bound serves both tables, because kStatementReferences takes its size from kStatements.
  for (std::size_t i = 0; i < kStatementReferences.size(); ++i)
    if (kStatementReferences[i].kind != kStatements[i].kind ||
        !kStatementReferences[i].snippet.starts_with(kStatements[i].keyword))
      return false;
  // Reached only when no row differed; the first mismatch has already returned false.
  return true;
}
}  // namespace detail
// Stands behind the function's body because a constexpr function must be defined before a constant
// expression can call it. It is evaluated in each source file that includes this header, at no
// cost when the program runs.
static_assert(detail::references_in_step(),
              "row i of kStatementReferences describes kind i, its snippet begins with the keyword");

}  // namespace vx
