// The entries of the diagnostics reference, in the order of their codes.
#include "language/diagnostic_reference.h"

#include <array>

#include "language/statement_table.h"

namespace vx {

namespace {

using D = Diagnostic;
// Short names for the table below, which is aggregate-initialized by position: kind, code,
// severity, concerns, then the five texts. They have to be constexpr because the table is a
// constant expression too. The severity set in an entry is what diagnostic_severity() returns for
// its kind. The test also compares it with the severity of each finding check_script() gives for
// the examples, so changing one here means the checker has to give the same one.
constexpr Severity kError = Severity::kError, kWarning = Severity::kWarning;
// kInterpreter marks findings that concern only a run by vxi, such as kBlankLine, kArrowComment
// and kBeepOnlyCompiled; a compile leaves these out. kBoth also covers the entries on how a
// compiled program differs, such as kLabelBehindEnd: their cause is harmless under vxi, but a
// compile still has to report them.
constexpr Concerns kBoth = Concerns::kBoth, kInterpreter = Concerns::kInterpreter;

// A line that closes its text at column 256, beyond vxc's reach.
#define VX_LONG_TEXT                                                                                         \
  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" \
  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" \
  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"

// An entry's position is its key: entry i has to describe the kind with the value i, straight
// across the section breaks. kArrowComment stands at index 18 and kUndeclared, the first of the
// next section, at 19. A new entry therefore goes where its kind stands in the enum, and needs its
// code in kDiagnosticCodes as well. The code field written here is not the one callers see, since
// entries() overwrites it. The array takes its length from the list, so no count has to be kept by
// hand.
constexpr std::array kEntries{
    // {==== VX01xx: statements
    DiagnosticEntry{D::kUnknownStatement, "", kError, kBoth, "no statement keyword begins the line",
                    "The line begins with no keyword the language knows. vxi shows the line number and the line "
                    "in red (the unmatched-line report) and goes on; vxc reports an unknown error and writes no "
                    "code for the line.",
                    "ECOHLN Hello",
                    "A statement is found by the keyword its line begins with, in any letter case; a misspelt "
                    "keyword, or a tab in front of it, matches none.",
                    "Spell the keyword as the language has it (ECHOLN Hello), start the line with blanks only, "
                    "and write comments with REM."},
    DiagnosticEntry{D::kBlankLine, "", kWarning, kInterpreter, "a line holds only blanks",
                    "The line holds blanks and nothing else. vxi skips an empty line, but it trims this one to an "
                    "empty statement, which no keyword matches: it shows the line number and \"= Error:\" in red.",
                    "ECHOLN Hello\n   \nECHOLN World", "Only a line of length 0 is passed over.",
                    "Remove the blanks, so that the line is empty."},
    DiagnosticEntry{D::kRunTogether, "", kWarning, kBoth, "a keyword or a name is run together with what follows",
                    "A letter or a digit stands right behind a keyword (or behind LET's [name]). The character "
                    "there is the statement's separator, whatever it is, and the operand starts behind it: "
                    "ECHOLINE hi is ECHO with the separator L, and prints \"INE hi\"; GOTOO x seeks the label "
                    "\"% x\".",
                    "ECHOLINE Hello", "Keywords are matched by their first letters; nothing ends a keyword.",
                    "Put a blank behind the keyword (ECHO LINE), or write the keyword meant (ECHOLN Hello)."},
    DiagnosticEntry{D::kMissingBracket, "", kError, kBoth, "a variable name has no closing ]",
                    "A variable operand opens with \"[\", and no \"]\" follows on the line. vxi's scan for the "
                    "\"]\" fails: the run ends with the usage line. vxc reports a syntax error.",
                    "DEC [a]\nECHOLN [a", "A variable is written [name], both brackets on the line.",
                    "Close the name: ECHOLN [a]."},
    DiagnosticEntry{D::kMissingQuote, "", kError, kBoth, "a quoted text has no closing '",
                    "A text operand of IF, CALCVAR or LINKVAR opens with \"'\", and no \"'\" follows on the line. "
                    "The scan for it fails: vxi ends the run with the usage line, vxc reports a syntax error.",
                    "DEC [a]\nIF [a]='yes ECHOLN ok", "A quoted text runs up to the next \"'\"; it cannot hold one.",
                    "Close the text: IF [a]='yes' ECHOLN ok."},
    DiagnosticEntry{D::kIgnoredText, "", kWarning, kBoth, "text behind the operand is ignored",
                    "The statement takes its operand and ignores what stands behind it: ECHOLN [name] is here "
                    "prints the value of [name] only, DEC [a] x declares [a] only.",
                    "DEC [name]\nECHOLN [name] is here",
                    "A statement's variable operand ends at its \"]\"; nothing behind it is read.",
                    "Print the parts one by one: ECHO [name] and then ECHOLN  is here (two blanks keep the blank "
                    "in front of \"is\"), or join them first with LINKVAR."},
    DiagnosticEntry{D::kInputForm, "", kError, kBoth, "INPUT is not INPUT [name]",
                    "INPUT reads a typed line into a variable, written [name] one blank behind the keyword. vxi "
                    "scans for the \"]\" and fails without it; vxc refuses the statement.",
                    "DEC [a]\nINPUT a", "The variable operand is always in brackets.", "INPUT [a]"},
    DiagnosticEntry{D::kDeclarationForm, "", kError, kBoth, "DEC is not DEC [name],[name],...",
                    "DEC declares the variables it lists: each name in brackets, the first one blank behind the "
                    "keyword, the others each right behind a comma.",
                    "DEC a,b", "DEC takes a name from the position behind \"[\" up to \"]\".", "DEC [a],[b]"},
    DiagnosticEntry{D::kAssignmentForm, "", kError, kBoth, "LET is not LET [name] value",
                    "LET stores a value in a variable: LET [name] text, LET [name]=text or LET [name] [other]. "
                    "Without the brackets the scan for \"]\" fails.",
                    "LET a hello", "The variable that gets the value is written in brackets.", "LET [a] hello"},
    DiagnosticEntry{D::kCalculationForm, "", kError, kBoth, "CALCVAR is not CALCVAR [name]=operand+operand",
                    "CALCVAR computes from left to right and stores the result: [name], one separator, then two "
                    "or more operands, each 'number' or [name], with one operator (+ - * /) between two. With one "
                    "operand, an operand that is neither quoted nor in brackets, or blanks around an operator, the "
                    "scan for the next operand fails: vxi ends the run with the usage line, vxc reports a syntax "
                    "error.",
                    "DEC [a]\nCALCVAR [a]=[a]", "Operands stand right behind one another, one character between.",
                    "CALCVAR [a]=[a]+'1'"},
    DiagnosticEntry{D::kLinkForm, "", kError, kBoth, "LINKVAR is not LINKVAR [name]=operand+operand",
                    "LINKVAR joins two or more operands, each 'text' or [name], with one character between two, "
                    "and stores the result. With one operand the scan for the next one fails.",
                    "DEC [t]\nLINKVAR [t]='ab'", "LINKVAR needs something to join.", "LINKVAR [t]='ab'+'cd'"},
    DiagnosticEntry{D::kConditionForm, "", kError, kBoth,
                    "IF is not IF [name]='text' statement or IF [name]=[other] statement",
                    "IF compares a variable with a quoted text or another variable, exactly one character "
                    "between the two, then one blank and the statement it guards. A bare word, \"<>\", blanks "
                    "around \"=\" or no blank before the statement break that form: vxi's scans fail or read "
                    "another statement, vxc reports a syntax error.",
                    "DEC [a]\nIF [a]=x ECHOLN yes",
                    "IF tests for equal texts only; IF NOT tests for different ones.",
                    "IF [a]='x' ECHOLN yes, and IF NOT [a]='x' ECHOLN no for \"not equal\"."},
    DiagnosticEntry{D::kNothingGuarded, "", kWarning, kBoth, "IF guards no statement",
                    "Nothing stands behind the condition. When it holds, vxi runs an empty statement, which gets "
                    "the unmatched-line report; in a compiled program the condition guards the statement of the "
                    "next line instead.",
                    "DEC [a]\nIF [a]='x'", "The statement an IF guards stands on its own line.",
                    "Put the statement behind the condition: IF [a]='x' GOTO found."},
    DiagnosticEntry{D::kMissingOperand, "", kError, kBoth, "vxc refuses a statement without its operand",
                    "vxi takes ECHOLN, ECHO, CLS, TEXT, BACK, XCUR, YCUR and LET [name] without an operand; vxc "
                    "refuses them (missing value or syntax).",
                    "ECHOLN", "The compiler asks for an operand behind these keywords.",
                    "ECHOLN. for an empty line, ECHO. for a blank, CLS 0 to clear the screen."},
    DiagnosticEntry{D::kRefusedByCompiler, "", kError, kBoth, "vxc refuses a statement that vxi runs",
                    "vxc reads the line differently from vxi: it keeps the blanks at the end of the line, reads "
                    "the statement behind an IF from the character after the one separator, and scans no operand "
                    "beyond column 253. The line gets its statement error report.",
                    "DEC [a]\nIF [a]='x'  ECHOLN yes", "vxi trims every statement; vxc does not.",
                    "One blank between the condition and its statement, no blanks at the end of the line."},
    DiagnosticEntry{D::kBeyondColumn253, "", kError, kBoth, "an operand closes beyond column 253",
                    "vxc (and a compiled program) scan an operand up to column 253 at the most; vxi reads on. The "
                    "compiler reports a syntax error for the line.",
                    "DEC [a]\nIF [a]='" VX_LONG_TEXT "' ECHOLN yes",
                    "The scans of the compiler and of the runtime module give up at column 255.",
                    "Keep long texts in variables, joined with LINKVAR."},
    DiagnosticEntry{D::kTextNotReplaced, "", kWarning, kBoth, "a variable written into a text is printed as written",
                    "ECHO and ECHOLN print a text as it stands: a declared variable's name in brackets within it "
                    "is printed with its brackets, not replaced by its value.",
                    "DEC [name]\nECHOLN Hello [name]", "Only an operand that begins with \"[\" is a variable.",
                    "ECHO Hello  (a blank kept at the end is lost: use ECHO Hello and ECHO.), then ECHOLN [name]; "
                    "or LINKVAR the parts into one variable."},
    DiagnosticEntry{D::kRunFailed, "", kError, kInterpreter, "a statement failed when it ran",
                    "vxi met a failure the script cannot show beforehand, for example a SHELL line whose command "
                    "interpreter cannot be started. The run ends with the usage line.",
                    "SHELL dir   (with COMSPEC naming a program that does not exist)",
                    "The platform refused what the statement asked for.",
                    "Correct the setting the message names (here COMSPEC) and run the script again."},
    DiagnosticEntry{D::kArrowComment, "", kError, kInterpreter, "a \"=>\" comment in a script run by vxi",
                    "vxc passes over a line that begins with \"=>\" as a comment; vxi knows no such comment and "
                    "shows the line in red as an unmatched line.",
                    "=> the main loop", "The comment statement of both programs is REM.",
                    "REM the main loop"},
    // }====
    // {==== VX02xx: variables
    DiagnosticEntry{D::kUndeclared, "", kWarning, kBoth, "a variable is used that no DEC declares",
                    "A statement names a variable that no DEC of the script declares. The statement then does "
                    "nothing with it: ECHOLN prints nothing, not even the line end; LET stores nothing; INPUT "
                    "reads no line.",
                    "DEC [name]\nECHOLN [nmae]",
                    "A variable exists once DEC declared it; names count letter case ([Name] is not [name]).",
                    "Declare the variable with DEC, or write the declared name."},
    DiagnosticEntry{D::kBlankAfterComma, "", kWarning, kBoth, "a blank after a comma in DEC",
                    "DEC takes each further name two characters behind the comma. With a blank there, DEC [a], "
                    "[b] declares [a] and a variable named \"[b\": [b] stays undeclared.",
                    "DEC [a], [b]", "The names are written [a],[b] without blanks.", "DEC [a],[b]"},
    DiagnosticEntry{D::kMissingComma, "", kWarning, kBoth, "DEC names without a comma between them",
                    "DEC goes on to another name only behind a comma: DEC [a] [b] declares [a] alone.",
                    "DEC [a] [b]", "A blank ends the list.", "DEC [a],[b]"},
    DiagnosticEntry{D::kDeclaredTwice, "", kWarning, kBoth, "a variable is declared twice",
                    "The name was declared before (or is a built-in: ownname, cmdln, csrlin). Each DEC takes a "
                    "new slot of the variable table; statements always find the first one, so the second is "
                    "never used and its slot is lost.",
                    "DEC [a]\nDEC [a]", "The table has 497 slots for a script's variables.",
                    "Declare each variable once, at the top of the script."},
    DiagnosticEntry{D::kTooManyVariables, "", kError, kBoth, "more than 497 declarations",
                    "The variable table has 500 slots, three of them built-in: the 498th declaration and every "
                    "later one is lost, and its variable stays undeclared.",
                    "DEC [v1],[v2],[v3],... (498 names in all)", "The table does not grow.",
                    "Use fewer variables: reuse them, or keep lists in one text joined with LINKVAR."},
    // }====
    // {==== VX03xx: labels and flow
    DiagnosticEntry{D::kNoSuchLabel, "", kError, kBoth, "GOTO names a label that no line defines",
                    "No line of the script is \"%\" and the GOTO's label. vxi reads to the end of the script "
                    "looking for it and ends the run there without a word; a compiled program ends too.",
                    "%loop\nGOTO lop", "The label line must be % followed by exactly the GOTO's label.",
                    "Write the label as its line has it (GOTO loop), or add the label line."},
    DiagnosticEntry{D::kLabelTwice, "", kWarning, kBoth, "a label is defined twice",
                    "Two lines define the same label. GOTO always goes on behind the first; the second is never "
                    "reached by a jump.",
                    "%a\n%a\nGOTO a", "The label search starts at the top of the script every time.",
                    "Give each label its own name."},
    DiagnosticEntry{D::kLabelCase, "", kError, kBoth, "GOTO's label differs from the label line in letter case",
                    "A label line matches only when the letter case is ignored: GOTO Loop does not find %loop. "
                    "The run ends as if no line defined it.",
                    "%loop\nGOTO Loop", "Keywords are matched in any letter case, labels are not.",
                    "Write the label as its line has it: GOTO loop."},
    DiagnosticEntry{D::kUnreachable, "", kWarning, kBoth, "no run reaches the line",
                    "The line before ends the run (END, HALT, EXIT) or jumps away (GOTO), and no GOTO leads to a "
                    "label in front of this line: the statements here never run.",
                    "GOTO done\nECHOLN never\n%done", "A run goes on line by line and behind labels only.",
                    "Remove the lines, or put a label in front of them that a GOTO names."},
    DiagnosticEntry{D::kMissingLabel, "", kError, kBoth, "GOTO without a label",
                    "GOTO needs the label it jumps to, one blank behind the keyword. Alone it seeks a line that "
                    "is \"%\" only, and the run ends when there is none.",
                    "GOTO", "A jump goes behind a label line.", "GOTO loop, with a line %loop."},
    // }====
    // {==== VX04xx: values
    DiagnosticEntry{D::kColourRange, "", kError, kBoth, "a colour out of range",
                    "TEXT takes a colour 0 to 31 (16 to 31 blink), BACK and CLS a background colour 0 to 7. "
                    "Another value is refused when the statement runs: vxi ends with the usage line, a compiled "
                    "program with its runtime error report.",
                    "TEXT 40", "The console has 16 colours, 8 of them for the background.", "TEXT 14"},
    DiagnosticEntry{D::kCursorRange, "", kError, kBoth, "a row or column out of range",
                    "XCUR takes a column 1 to 80, YCUR a row 1 to 25 (a value below 1 changes nothing). A column "
                    "beyond the screen, or a fraction that rounds to 0, is refused when the statement runs.",
                    "XCUR 81", "The screen has 80 columns and 25 rows.", "XCUR 80"},
    DiagnosticEntry{D::kValueIgnored, "", kWarning, kBoth, "a value the statement ignores",
                    "XCUR and YCUR ignore 0 and below, TEXT and BACK -1 and below: the statement does nothing.",
                    "XCUR 0", "Columns and rows count from 1, colours from 0.", "XCUR 1"},
    DiagnosticEntry{D::kNotANumber, "", kWarning, kBoth, "a text where a number is expected",
                    "TEXT, BACK, CLS, XCUR, YCUR and the literals of CALCVAR take numbers. A text that holds none "
                    "counts as 0: TEXT red makes the text black.",
                    "TEXT red", "Colours are numbers (4 is red).", "TEXT 4"},
    DiagnosticEntry{D::kNumberWithoutBlank, "", kWarning, kBoth,
                    "IF compares a number with a text that lacks the number's leading blank",
                    "CALCVAR stores its result as a number's text, which begins with a blank for 0 and above: "
                    "after CALCVAR [i]='39'+'1', [i] holds \" 40\", and IF [i]='40' never holds.",
                    "DEC [i]\nCALCVAR [i]='39'+'1'\nIF [i]='40' ECHOLN forty",
                    "IF compares texts, character by character.", "IF [i]=' 40' ECHOLN forty"},
    DiagnosticEntry{D::kDivisionByZero, "", kWarning, kBoth, "division by a literal zero",
                    "CALCVAR skips a division by 0: the result stays what it was before the \"/\". CALCVAR "
                    "[r]='6'/'0' stores \" 6\".",
                    "DEC [a]\nCALCVAR [a]=[a]/'0'", "Nothing can be divided by zero.",
                    "Divide by the number meant."},
    DiagnosticEntry{D::kUnknownOperator, "", kWarning, kBoth, "an operator CALCVAR does not know",
                    "Between two operands of CALCVAR stands one of + - * /. Any other character leaves the result "
                    "as it was: [a]?[b] gives the value of [a].",
                    "DEC [a],[b]\nCALCVAR [a]=[a]x[b]", "CALCVAR knows four operators.", "CALCVAR [a]=[a]*[b]"},
    DiagnosticEntry{D::kWholeSeconds, "", kWarning, kBoth, "PAUSE with a fraction of a second",
                    "PAUSE waits whole seconds: the number is rounded, halves to the even neighbour. PAUSE 2.5 "
                    "waits 2 seconds, PAUSE 0.4 none at all.",
                    "PAUSE 2.5", "The wait counts whole seconds.", "PAUSE 2 or PAUSE 3"},
    DiagnosticEntry{D::kQuotedValue, "", kWarning, kBoth, "LET stores the quotes of a quoted text",
                    "LET takes its text unquoted, up to the end of the line: LET [a] 'yes' stores the five "
                    "characters 'yes', quotes included, and IF [a]='yes' does not hold.",
                    "DEC [a]\nLET [a] 'yes'", "Only IF, CALCVAR and LINKVAR take quoted texts.", "LET [a] yes"},
    DiagnosticEntry{D::kEqualsInValue, "", kWarning, kBoth, "LET stores an equals sign",
                    "LET takes one separator behind the name and everything after it: LET [a] = 5 stores \"= 5\".",
                    "DEC [a]\nLET [a] = 5", "The separator is one character, a blank or \"=\".", "LET [a]=5"},
    // }====
    // {==== VX05xx: what a compiled program does differently
    DiagnosticEntry{D::kLabelTrailingBlanks, "", kWarning, kBoth,
                    "the compiled program does not find a label with trailing blanks",
                    "vxi trims the label line and the GOTO line, so %loop followed by blanks matches GOTO loop. "
                    "A compiled program compares the label records byte for byte, blanks included, and ends at "
                    "the GOTO without a word.",
                    "%loop  \nGOTO loop", "vxc keeps the blanks at the end of a line.",
                    "Remove the blanks at the end of the label line."},
    DiagnosticEntry{D::kLabelInCondition, "", kWarning, kBoth,
                    "the compiled program does not find a label that stands behind an IF condition",
                    "The label's record follows an IF condition record that guards it (an IF with nothing "
                    "behind it on the line before). The compiled program's label search passes over it.",
                    "DEC [a]\nIF [a]='x'\n%here\nGOTO here", "A condition record takes the record behind it.",
                    "Give the IF its statement on its own line."},
    DiagnosticEntry{D::kLabelBehindEnd, "", kWarning, kBoth, "the compiled program does not find a label behind END",
                    "vxc stops compiling at the first END, so labels behind it are not in the compiled program, "
                    "while vxi finds them.",
                    "GOTO sub\nEND\n%sub\nECHOLN in sub", "The lines behind END are not compiled.",
                    "Put the END behind the last line that runs, or end the run with HALT or EXIT."},
    DiagnosticEntry{D::kTrailingBlanksKept, "", kWarning, kBoth, "the compiled program keeps trailing blanks",
                    "The line ends in blanks. vxi trims them; a compiled program prints (ECHO, ECHOLN) or stores "
                    "(LET) them.",
                    "ECHO Hello  ", "vxc keeps the line as written behind its leading blanks.",
                    "Remove the blanks at the end of the line; print a blank with ECHO."},
    DiagnosticEntry{D::kConditionGuardsNextLine, "", kWarning, kBoth,
                    "in the compiled program an IF guards the statement of another line",
                    "The IF guards only a comment (or a label): vxc writes its condition record, and no statement "
                    "record behind it, so in the compiled program the condition guards the statement of the next "
                    "line that has one.",
                    "DEC [a]\nIF [a]='x' REM nothing\nECHOLN always",
                    "A condition record guards the record that follows it.",
                    "Guard a statement, or remove the IF."},
    DiagnosticEntry{D::kBeepOnlyCompiled, "", kWarning, kInterpreter, "BEEP in a script run by vxi",
                    "BEEP sounds a tone in a compiled program; vxi does not know the keyword and shows the line "
                    "in red as an unmatched line.",
                    "BEEP", "BEEP is a statement of compiled programs only.",
                    "Keep BEEP for scripts that are compiled."},
    DiagnosticEntry{D::kNumberFromSeparator, "", kWarning, kBoth,
                    "TEXT, BACK, XCUR or YCUR with a separator other than a blank",
                    "vxi takes the number of these four statements from the separator on, a compiled program "
                    "from behind it: TEXT=4 makes the text black (0) in vxi and red (4) compiled.",
                    "TEXT=4", "to_number reads a blank in front of a number, not another character.", "TEXT 4"},
    // }====
};

// Compares the table with the enum and the code list while compiling, so a slip in the order costs
// a failed build and not a wrong explanation at run time. It needs both checks: the loop finds
// entries that are out of place, and the size comparison finds a table that ends too early or too
// late. It reads kEntries and not entries(), because the filled copy exists only at run time.
constexpr bool entries_in_step() {
  // Each kind is compared with its own index, so a swap, a duplicate or a gap in the middle is
  // found at the first entry that is off. If kBlankLine (1) and kRunTogether (2) changed places,
  // index 1 would hold the value 2 and the result would be false. An entry left out in the middle
  // moves all later ones down by one, which fails in the same way.
  for (std::size_t i = 0; i < kEntries.size(); ++i)
    if (static_cast<std::size_t>(kEntries[i].kind) != i) return false;
  // The loop sees only entries that exist, so a table lacking its last entry would pass it: the
  // remaining ones still stand at their own indexes. Comparing the length with the code list
  // closes that gap. It also stops the build when a code is added to kDiagnosticCodes without an
  // entry here, or an entry without a code.
  return kEntries.size() == kDiagnosticCodes.size();
}
// diagnostic_entry() relies on this when it uses a kind directly as an index, without a search or
// a range check. Without the assertion, two swapped entries would still compile, and each kind
// would then be given the other's severity and texts. The build also stops here, with the same
// message, when only the number of entries differs from the number of codes.
static_assert(entries_in_step(), "entry i describes kind i");

// The entries with their codes filled in from the code list.
const std::array<DiagnosticEntry, kEntries.size()>& entries() {
  // The static local is built on the first call and kept until the program ends; the language
  // makes that first initialization happen once, even when several threads call at the same time.
  // Building it on first use also lets code that runs during static initialization elsewhere ask
  // for entries. The lambda is there so that a const object can be filled by a loop before it
  // becomes visible to anyone.
  static const auto filled = [] {
    // kEntries is constexpr and therefore const, so the codes are written into a copy. The copy
    // duplicates only the enum values and the string views; the texts themselves stay in the
    // string literals, which live as long as the program. The type follows kEntries, so the copy
    // has the same length and order, and what the static_assert proved about positions holds for
    // it as well.
    auto list = kEntries;
    // The loop variable has to be a reference: with a plain copy the codes would be lost at the
    // end of each round. Looking the code up by kind keeps the code list the one place where codes
    // are spelled, so renumbering there reaches the reference, the search and the manual page test
    // without an edit in the table. The field is a view and owns nothing, so the text code_of()
    // gives has to outlive the table.
    for (DiagnosticEntry& entry : list) entry.code = code_of(entry.kind);
    // Returning the local array by value is sound although it is full of views: they point at text
    // outside the array, not into it. The call operator behind the closing brace runs the lambda
    // at once, so what is stored is the finished array and not the lambda.
    return list;
  }();
  // Every call gives the same object, so addresses of entries can be kept and compared. The test
  // depends on this when it expects find_diagnostic(entry.code) to equal &entry for entries it got
  // from diagnostic_entries(). The reference is const, so no caller can change the table that the
  // others share.
  return filled;
}

}  // namespace

// The span is a view of the shared table, not a copy; it stays valid for the rest of the program
// and is cheap to pass by value. Callers get the entries with their codes filled in. The order is
// that of the kinds, and the test requires the codes to rise strictly in that order, so a caller
// that lists the entries needs no sorting.
std::span<const DiagnosticEntry> diagnostic_entries() { return entries(); }

// The enum value is the index, which the static_assert above makes correct: kUndeclared has the
// value 19 and gets the entry at index 19. The subscript does no range check, so the precondition
// is that the kind is one of the enumerators; a number cast to Diagnostic from outside has to be
// checked first. For a code in text form use find_diagnostic(), which can report that there is
// none.
const DiagnosticEntry& diagnostic_entry(Diagnostic kind) { return entries()[static_cast<std::size_t>(kind)]; }

// Goes through the table from the start and returns the address of the entry whose code equals the
// argument in any letter case: \"vx0101\" and \"VX0101\" both give the first entry. The pointer
// leads into the shared table, so the caller must not delete it and may keep it. The argument is
// needed only during the call. A linear search is enough for a table this small and needs no
// second index to keep in step.
const DiagnosticEntry* find_diagnostic(std::string_view code) {
  // begins_with_keyword() tests only how the text begins, so the equal length is what turns it
  // into a match of the whole code. \"VX01012\" begins with VX0101 but has 7 characters against 6
  // and is turned down, and so are a shortened \"VX01\" and an empty argument. The entry has to be
  // taken by reference, because its address is returned and must point into the table and not at a
  // loop variable that is gone after the return.
  for (const DiagnosticEntry& entry : entries())
    if (entry.code.size() == code.size() && begins_with_keyword(code, entry.code)) return &entry;
  // Reached when no entry matches, as for \"VX9999\", which the test expects to give nullptr. An
  // unknown code is an ordinary result and raises no error, so a caller has to test the pointer
  // before using it. Since the codes differ from one another, stopping at the first match above
  // cannot hide a second one.
  return nullptr;
}

}  // namespace vx
