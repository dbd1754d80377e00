// The runtime module's reading of a code section, with a given file and
// position and a record limit.
#include "fuzz/code_runner.h"

#include "common/paths.h"
#include "core/failure.h"

namespace vx::fuzz {

CodeRunner::CodeRunner(Console& console, StatementEngine::CommandRunner commands, long record_limit)
    : engine_(console, variables_, kCompiledDialect, std::move(commands)),
      records_left_(record_limit) {
  variables_.set_builtin(VariableTable::kOwnName, "ownname", program_path());
  variables_.set_builtin(VariableTable::kCommandLine, "cmdln", "A B");
  variables_.set_builtin(VariableTable::kCursorRow, "csrlin", "");
}

// Each pass reads one group. Anything but the end of a group or a jump ends the run, and each way
// out closes the file.
CodeRunner::End CodeRunner::run(const std::string& file, long start) {
  try {
    code_.open(file);
    code_.seek_byte(start);
    for (;;) {
      const std::string group = code_.read_line();
      switch (run_group(group)) {
        case Flow::kNext:
        case Flow::kNextGroup: break;
        // The rest of the group is dropped and reading starts over at `start`, so a label before
        // the jump is found as well as one after it; of two equal labels the first wins.
        case Flow::kJump:
          code_.close();
          code_.open(file);
          code_.seek_byte(start);
          searching_ = true;
          break;
        case Flow::kEnd:
          code_.close();
          // A spent limit also arrives as kEnd; only the negative count tells it from a real end.
          return records_left_ < 0 ? End::kLimit : End::kEnd;
        case Flow::kRuntimeError: code_.close(); return End::kRuntimeError;
      }
    }
  } catch (const Failure&) {
    code_.close();
    return End::kPlatformFailure;
  }
}

CodeRunner::Flow CodeRunner::run_group(std::string_view group) {
  GroupReader reader(group);
  std::string_view record;
  for (;;) {
    // Each take counts, also those passed over in a search and the one that closes a group. With a
    // limit of 3, three takes go through and the fourth brings the count to -1.
    if (--records_left_ < 0) return Flow::kEnd;
    const GroupReader::Take take = reader.next(record);
    if (!is_record(take)) return flow_after_take(take);
    if (searching_) {
      // The search ends on the label itself, so execution resumes with the record behind it in the
      // same group.
      if (record == label_sought_) searching_ = false;
      continue;
    }
    if (take == GroupReader::Take::kLabel) continue;
    const Flow flow = run_record(record);
    if (flow != Flow::kNext) return flow;
  }
}

// The record step is the engine's, as in the runtime module; the operand
// is read back from its substituted form here.
CodeRunner::Flow CodeRunner::run_record(std::string_view record) {
  // Substitution works in place, so it is done on a copy and the group's text stays as read.
  record_.assign(record);
  substitute_in_place(record_);
  const Outcome outcome = engine_.execute_record(record_);
  if (outcome == Outcome::kJump) label_sought_ = engine_.label();
  return flow_after_record(outcome);
}

}  // namespace vx::fuzz
