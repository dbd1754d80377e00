// vxrun10: start-up, finding and opening the code, record groups and
// records, the label search, GOTO by reopening, the runtime error report.
// What each record means is the statement engine's (compiled dialect).
#include "runtime/runtime.h"

#include <algorithm>

#include "common/failure.h"
#include "common/host_files.h"
#include "common/number_text.h"
#include "language/code_flow.h"
#include "runtime/module_seal.h"
#include "runtime/record_text.h"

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

}  // namespace

long code_start_position() {
  unsigned char bytes[sizeof(CodeStartSlot::position)];
  for (std::size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = kCodeStartSlot.position[i];
  return static_cast<long>(slot_position(bytes));
}

bool code_appended() {
  // The file the system started, as the run opens it, not by its name.
  const int fd = host::open_program_file();
  FileStamp stamp;
  const bool known = fd >= 0 && file_stamp(fd, stamp);
  if (fd >= 0) host::close_file(fd);
  if (!known) return true;  // the run reports it
  return stamp.size >= code_start_position();
}

Runtime::Runtime(Console& console, StatementEngine::CommandRunner run_command)
    : console_(console),
      engine_(console, variables_, kCompiledDialect, std::move(run_command)),
      trace_(console) {}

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
    if (!is_record(take)) return flow_after_take(take);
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
    const std::string_view record_in_clear = std::string_view(clear_groups_[place.group]).substr(at, record.size());
    if (trace_.on()) [[unlikely]] trace_record(place.group, at, record_in_clear);
    const Flow flow = run_record(record_in_clear);
    if (flow != Flow::kNext) return flow;
  }
}

// One record in clear, carried out with its IF-guarded chain by the engine.
Runtime::Flow Runtime::run_record(std::string_view record_in_clear) {
  const Outcome outcome = engine_.execute_record(record_in_clear);
  if (outcome == Outcome::kJump) label_sought_ = engine_.label();
  return flow_after_record(outcome);
}

// "+ program:#N: text": N counts the code section's code and label records
// from 1 (a condition belongs to the record it guards), each ending with 0x01;
// every group read so far ends with its marker, which ends with 0x01 too.
void Runtime::trace_record(std::size_t group, std::size_t at, std::string_view record_in_clear) {
  const auto records_in = [](std::string_view bytes) {
    return static_cast<long>(std::count(bytes.begin(), bytes.end(), kRecordEnd));
  };
  if (trace_first_record_.empty()) trace_first_record_.push_back(1);
  while (trace_first_record_.size() <= group) {
    const std::size_t done = trace_first_record_.size() - 1;
    trace_first_record_.push_back(trace_first_record_.back() + records_in(groups_[done]) - 1);
  }
  const long number = trace_first_record_[group] + records_in(std::string_view(groups_[group]).substr(0, at));
  std::string where(base_name(program_path()));
  where.append(":#").append(std::to_string(number));
  trace_.write(where, record_text(record_in_clear));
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
