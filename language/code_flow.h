// How a compiled program goes on after each take of a record group: after a
// marker or a damaged group, and after a record the statement engine carried
// out. The runtime module and the fuzz model that reads its code section
// anew at every GOTO share these steps.
#pragma once

#include "language/coc_format.h"
#include "language/statement_engine.h"

namespace vx {

enum class CodeFlow {
  kNext,          // the next record of the group
  kNextGroup,     // the group marker: the next group
  kJump,          // GOTO: the label search
  kEnd,           // the end marker, or a record that ends the program
  kRuntimeError,  // a malformed operand or a damaged group
};

/// True for the takes that are records (code, condition and label records).
constexpr bool is_record(GroupReader::Take take) {
  return take == GroupReader::Take::kRecord || take == GroupReader::Take::kLabel;
}

/// After a take that is no record: a marker or the damage.
constexpr CodeFlow flow_after_take(GroupReader::Take take) {
  switch (take) {
    case GroupReader::Take::kGroupEnd: return CodeFlow::kNextGroup;
    case GroupReader::Take::kProgramEnd: return CodeFlow::kEnd;
    case GroupReader::Take::kDamaged: return CodeFlow::kRuntimeError;
    case GroupReader::Take::kRecord:
    case GroupReader::Take::kLabel: break;
  }
  return CodeFlow::kNext;
}

/// After StatementEngine::run_record or execute_record (kJump: the GOTO's
/// label names the label record sought).
constexpr CodeFlow flow_after_record(Outcome outcome) {
  switch (outcome) {
    case Outcome::kJump: return CodeFlow::kJump;
    case Outcome::kEnd: return CodeFlow::kEnd;
    case Outcome::kMalformed: return CodeFlow::kRuntimeError;
    case Outcome::kNext:
    case Outcome::kGuarded: break;  // the record step follows a true IF itself
  }
  return CodeFlow::kNext;
}

}  // namespace vx
