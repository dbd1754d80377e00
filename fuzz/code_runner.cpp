// The runtime module's reading of a code section, with a given file and
// position and a record limit.
#include "fuzz/code_runner.h"

#include "common/failure.h"
#include "common/number_text.h"
#include "language/statement_table.h"
#include "language/coc_format.h"

namespace vx::fuzz {

CodeRunner::CodeRunner(Console& console, StatementEngine::CommandRunner commands, long record_limit)
    : console_(console),
      engine_(console, variables_, kCompiledDialect, std::move(commands)),
      records_left_(record_limit) {
  variables_.set_builtin(VariableTable::kOwnName, "ownname", program_path());
  variables_.set_builtin(VariableTable::kCommandLine, "cmdln", "A B");
  variables_.set_builtin(VariableTable::kCursorRow, "csrlin", "");
}

CodeRunner::End CodeRunner::run(const std::string& file, long start) {
  try {
    code_.open(file);
    code_.seek_byte(start);
    for (;;) {
      const std::string group = code_.read_line();
      switch (run_group(group)) {
        case Flow::kNext:
        case Flow::kNextGroup: break;
        case Flow::kJump:
          code_.close();
          code_.open(file);
          code_.seek_byte(start);
          searching_ = true;
          break;
        case Flow::kEnd:
          code_.close();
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
    if (--records_left_ < 0) return Flow::kEnd;
    const GroupReader::Take take = reader.next(record);
    switch (take) {
      case GroupReader::Take::kGroupEnd: return Flow::kNextGroup;
      case GroupReader::Take::kProgramEnd: return Flow::kEnd;
      case GroupReader::Take::kDamaged: return Flow::kRuntimeError;
      case GroupReader::Take::kLabel:
      case GroupReader::Take::kRecord: break;
    }
    if (searching_) {
      if (record == label_sought_) searching_ = false;
      continue;
    }
    if (take == GroupReader::Take::kLabel) continue;
    const Flow flow = run_record(record);
    if (flow != Flow::kNext) return flow;
  }
}

CodeRunner::Flow CodeRunner::run_record(std::string_view record) {
  constexpr int kNoOpcode = -1;
  int opcode = record.empty() ? kNoOpcode : static_cast<unsigned char>(record[0]);
  operand_.assign(record.empty() ? record : record.substr(1));
  substitute_in_place(operand_);
  std::string_view operand = operand_;
  for (;;) {
    refresh_cursor_row();
    const StatementInfo* info = opcode == kNoOpcode ? nullptr : statement_for_opcode(opcode);
    if (!info) return Flow::kNext;
    switch (engine_.execute(info->kind, operand, 0)) {
      case Outcome::kNext: return Flow::kNext;
      case Outcome::kEnd: return Flow::kEnd;
      case Outcome::kMalformed: return Flow::kRuntimeError;
      case Outcome::kJump:
        label_sought_ = engine_.label();
        return Flow::kJump;
      case Outcome::kGuarded: {
        const std::string_view guarded = operand.substr(engine_.guarded_start());
        opcode = guarded.empty() ? kNoOpcode : static_cast<unsigned char>(guarded[0]);
        operand = guarded.empty() ? guarded : guarded.substr(1);
        break;
      }
    }
  }
}

void CodeRunner::refresh_cursor_row() {
  variables_.value(VariableTable::kCursorRow) =
      number_text(static_cast<float>(console_.cursor_row()));
}

}  // namespace vx::fuzz
