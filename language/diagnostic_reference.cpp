// The entries of the diagnostics reference, grouped by the hundreds of their
// codes: VX01xx statements, VX02xx variables, VX03xx labels and flow, VX04xx
// values, VX05xx what a compiled program does differently.
#include "language/diagnostic_reference.h"

#include <algorithm>
#include <array>

#include "language/statement_table.h"

namespace vx {

namespace {

constexpr std::array kEntries{
    DiagnosticEntry{
        "VX0101", Severity::kError, "no statement keyword begins the line",
        "The line begins with no keyword the language knows. vxi shows it in red as an unmatched line "
        "and goes on; vxc reports an unknown error and writes no code for it.",
        "ECOHLN Hello",
        "Keywords are matched at the start of the line, in any letter case; a misspelt keyword matches none.",
        "Spell the keyword as the language has it (ECHOLN Hello), or make the line a comment with REM."},
    DiagnosticEntry{
        "VX0102", Severity::kWarning, "a line holds only blanks",
        "The line holds blanks and nothing else. vxi skips an empty line, but it trims this one to an empty "
        "statement, which no keyword matches: it shows the line number and \"= Error:\" in red and goes on.",
        "ECHOLN Hello\n   \nECHOLN World",
        "Only a line of length 0 is skipped; blanks make it a line to run.",
        "Remove the blanks, so that the line is empty."},
    DiagnosticEntry{
        "VX0201", Severity::kError, "a variable is used that no DEC declares",
        "A statement names a variable in brackets that no DEC line of the script declares. The statement then "
        "does nothing with it: ECHOLN prints nothing, LET stores nothing.",
        "DEC [name]\nECHOLN [nmae]",
        "A variable exists only once DEC declared it; names count letter case ([Name] is not [name]).",
        "Declare the variable with DEC, or correct the name to the declared one."},
    DiagnosticEntry{
        "VX0301", Severity::kError, "GOTO names a label that no line defines",
        "The label a GOTO jumps to stands on no line of the script. vxi reads to the end of the script looking "
        "for it and ends there without a word; a compiled program ends too.",
        "GOTO lop\n%loop",
        "The label line must be % followed by exactly the GOTO's label, letter case counting.",
        "Write the label as the label line has it (GOTO loop), or add the label line."},
};

}  // namespace

std::span<const DiagnosticEntry> diagnostic_entries() { return kEntries; }

const DiagnosticEntry* find_diagnostic(std::string_view code) {
  for (const DiagnosticEntry& entry : kEntries)
    if (entry.code.size() == code.size() && begins_with_keyword(code, entry.code)) return &entry;
  return nullptr;
}

}  // namespace vx
