// The runtime module's reading of a code section as its rules are written,
// for the fuzz targets: record groups read from a file at a byte position,
// records taken by GroupReader, the label search that reads the file again
// from the start at every GOTO, and each record carried out by the statement
// engine's record step in the compiled dialect. The runtime module keeps the
// groups it has read and the places of the labels it has found; this reader
// keeps nothing, so that the two can be compared. SHELL goes to a recording
// fake, and a limit on the records taken ends a program that jumps for ever.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/text_files.h"
#include "core/variable_table.h"
#include "language/code_flow.h"
#include "language/statement_engine.h"

namespace vx::fuzz {

class CodeRunner {
 public:
  enum class End {
    kEnd,              // the end marker, HALT or the end-of-program record
    kRuntimeError,     // a malformed operand or a damaged group
    kPlatformFailure,  // a Failure: reading past the end, colours, cursor
    kLimit,            // the record limit was reached
  };

  CodeRunner(Console& console, StatementEngine::CommandRunner commands, long record_limit);

  /// Runs the code section of `file` from byte `start` (1 for the first).
  End run(const std::string& file, long start);

  /// One record as read (opcode byte and substituted operand) carried out
  /// as the runtime module does: kNext, kJump (label() names the label
  /// record sought), kEnd or kRuntimeError.
  using Flow = CodeFlow;
  Flow run_record(std::string_view record);
  const std::string& label() const { return label_sought_; }

 private:
  Flow run_group(std::string_view group);

  VariableTable variables_;
  StatementEngine engine_;
  TextInput code_;
  long records_left_;
  bool searching_ = false;
  std::string label_sought_;
  std::string record_;  // the record being carried out, in clear
};

}  // namespace vx::fuzz
