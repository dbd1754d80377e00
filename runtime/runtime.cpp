// vxrun10: start-up, finding and opening the code, record groups and
// records, the label search, GOTO by reopening, the runtime error report.
// What each record means is the statement engine's (compiled dialect).
#include "runtime/runtime.h"

#include <algorithm>

#include "common/failure.h"
#include "common/number_text.h"
#include "language/statement_table.h"
#include "language/coc_format.h"
#include "runtime/module_seal.h"

namespace vx {

namespace {

static_assert(kCodeStartMagic.size() == sizeof(CodeStartSlot::magic));

constexpr CodeStartSlot unsealed_slot() {
  CodeStartSlot slot{};
  for (std::size_t i = 0; i < kCodeStartMagic.size(); ++i) slot.magic[i] = kCodeStartMagic[i];
  return slot;
}

// The build writes the sealed file's length plus one into this slot after
// the link (module_seal.h); volatile, so that every read takes the patched
// bytes from the file's image and never the 0 the compiler saw.
const volatile CodeStartSlot kCodeStartSlot = unsealed_slot();

constexpr int kNoOpcode = -1;  // an empty record has no opcode byte

}  // namespace

long code_start_position() {
  unsigned char bytes[sizeof(CodeStartSlot::position)];
  for (std::size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = kCodeStartSlot.position[i];
  return static_cast<long>(slot_position(bytes));
}

Runtime::Runtime(Console& console, StatementEngine::CommandRunner run_command)
    : console_(console), engine_(console, variables_, kCompiledDialect, std::move(run_command)) {}

void Runtime::set_code(std::string path, long start) {
  code_path_ = std::move(path);
  code_start_ = start;
}

// No error handler is armed anywhere in the run: a failing platform
// operation (the own file, colours, cursor, commands) leaves through
// run_program with its diagnostic.
int Runtime::run(const std::string& command_tail) {
  // Set once: a GOTO leaves whatever the program stored in them.
  variables_.set_builtin(VariableTable::kOwnName, "ownname", program_path());
  variables_.set_builtin(VariableTable::kCommandLine, "cmdln", command_tail);
  variables_.set_builtin(VariableTable::kCursorRow, "csrlin", "");
  open_code();
  Place place;
  for (;;) {
    switch (run_group(place)) {
      case Flow::kNext:
      case Flow::kNextGroup:
        ++place.group;
        place.offset = 0;
        break;
      case Flow::kJump: {
        // Again from the start of the code section: straight behind the label
        // when an earlier search found it, else searching record by record.
        auto found = labels_.find(label_sought_);
        if (found != labels_.end()) {
          place = found->second;
        } else {
          place = Place{};
          searching_ = true;
        }
        break;
      }
      case Flow::kEnd:
        code_.close();
        return 0;
      case Flow::kRuntimeError: return runtime_error_report();
    }
  }
}

// The own file, at the first byte behind the module: the file the system
// started, opened through the kernel's own link, not by the name that link
// shows (which may hold another file by now).
void Runtime::open_code() {
  if (code_path_.empty())
    code_.open_program_file();
  else
    code_.open(code_path_);
  code_.seek_byte(code_path_.empty() ? code_start_position() : code_start_);
}

// A group of the code section, read from the file the first time it is
// needed. At the end of the file (the last group ended with the group
// marker) the read throws, in execution mode and in the label search alike.
const std::string& Runtime::group(std::size_t index) {
  while (groups_.size() <= index) {
    groups_.push_back(code_.read_line());
    clear_groups_.push_back(substitute(groups_.back()));
  }
  return groups_[index];
}

// The records of one group from `place` on, in execution mode or in the
// label search; the markers end the group in both. A group that runs out
// without a marker is damaged: nothing beyond it is read.
Runtime::Flow Runtime::run_group(Place& place) {
  const std::string& bytes = group(place.group);
  GroupReader reader(std::string_view(bytes).substr(std::min(place.offset, bytes.size())));
  std::string_view record;
  for (;;) {
    if (take_limit_ > 0 && ++takes_ > take_limit_) {
      limit_reached_ = true;
      return Flow::kEnd;
    }
    const GroupReader::Take take = reader.next(record);
    switch (take) {
      case GroupReader::Take::kGroupEnd: return Flow::kNextGroup;
      case GroupReader::Take::kProgramEnd: return Flow::kEnd;
      case GroupReader::Take::kDamaged: return Flow::kRuntimeError;
      case GroupReader::Take::kLabel:
      case GroupReader::Take::kRecord: break;
    }
    if (searching_) {
      // Byte for byte as read: label records are written unsubstituted.
      if (record == label_sought_) {
        searching_ = false;
        const std::size_t behind = static_cast<std::size_t>(record.data() - bytes.data()) + record.size() + 1;
        labels_.emplace(label_sought_, Place{place.group, behind});
      }
      continue;
    }
    if (take == GroupReader::Take::kLabel) continue;
    const std::size_t at = static_cast<std::size_t>(record.data() - bytes.data());
    const Flow flow = run_record(record, std::string_view(clear_groups_[place.group]).substr(at, record.size()));
    if (flow != Flow::kNext) return flow;
  }
}

// One record: its opcode byte, its operand in clear. A true IF hands over
// its guarded record (the rest of the operand, already in clear), which is
// carried out as a record of its own.
Runtime::Flow Runtime::run_record(std::string_view record, std::string_view record_in_clear) {
  // The opcode as read; the operand with the substitution undone.
  int opcode = record.empty() ? kNoOpcode : static_cast<unsigned char>(record[0]);
  std::string_view operand = record_in_clear.empty() ? record_in_clear : record_in_clear.substr(1);
  for (;;) {
    engine_.refresh_cursor_row();
    const StatementInfo* info = opcode == kNoOpcode ? nullptr : statement_for_opcode(opcode);
    if (!info) return Flow::kNext;  // unknown opcodes and empty records are passed over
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

// For a malformed operand or a damaged group: all files closed, then the
// report in the colours in force, with the program path asked for again.
int Runtime::runtime_error_report() {
  code_.close();
  console_.print_text("Runtime error in program ");
  console_.print_line(program_path());
  return kExitFailure;
}

}  // namespace vx
