// The diagnostics the script checker gives, one kind each, and their stable
// codes: VX01xx statements, VX02xx variables, VX03xx labels and flow,
// VX04xx values, VX05xx what a compiled program does differently from vxi.
// A code never changes its meaning once released; a new kind takes a new
// code. Each kind has its entry in the diagnostics reference, in this order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vx {

enum class Diagnostic : std::uint8_t {
  kUnknownStatement, kBlankLine, kRunTogether, kMissingBracket, kMissingQuote, kIgnoredText,
  kInputForm, kDeclarationForm, kAssignmentForm, kCalculationForm, kLinkForm, kConditionForm,
  kNothingGuarded, kMissingOperand, kRefusedByCompiler, kBeyondColumn253, kTextNotReplaced,
  kRunFailed, kArrowComment,
  kUndeclared, kBlankAfterComma, kMissingComma, kDeclaredTwice, kTooManyVariables,
  kNoSuchLabel, kLabelTwice, kLabelCase, kUnreachable, kMissingLabel,
  kColourRange, kCursorRange, kValueIgnored, kNotANumber, kNumberWithoutBlank, kDivisionByZero,
  kUnknownOperator, kWholeSeconds, kQuotedValue, kEqualsInValue,
  kLabelTrailingBlanks, kLabelInCondition, kLabelBehindEnd, kTrailingBlanksKept,
  kConditionGuardsNextLine, kBeepOnlyCompiled, kNumberFromSeparator,
};

inline constexpr std::array<std::string_view, 46> kDiagnosticCodes{
    "VX0101", "VX0102", "VX0103", "VX0104", "VX0105", "VX0106",
    "VX0107", "VX0108", "VX0109", "VX0110", "VX0111", "VX0112",
    "VX0113", "VX0114", "VX0115", "VX0116", "VX0117",
    "VX0118", "VX0119",
    "VX0201", "VX0202", "VX0203", "VX0204", "VX0205",
    "VX0301", "VX0302", "VX0303", "VX0304", "VX0305",
    "VX0401", "VX0402", "VX0403", "VX0404", "VX0405", "VX0406",
    "VX0407", "VX0408", "VX0409", "VX0410",
    "VX0501", "VX0502", "VX0503", "VX0504",
    "VX0505", "VX0506", "VX0507",
};
static_assert(kDiagnosticCodes.size() == static_cast<std::size_t>(Diagnostic::kNumberFromSeparator) + 1,
              "every kind has its code");

constexpr std::string_view code_of(Diagnostic kind) { return kDiagnosticCodes[static_cast<std::size_t>(kind)]; }

}  // namespace vx
