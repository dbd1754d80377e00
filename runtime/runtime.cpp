// vxrun10: start-up, finding and opening the code, record groups and
// records, the label search, GOTO by reopening, the runtime error report.
// What each record means is the statement engine's (compiled dialect).
#include "runtime/runtime.h"

#include <algorithm>

#include "common/files.h"
#include "common/host_files.h"
#include "common/paths.h"
#include "core/failure.h"
#include "core/number_text.h"
#include "core/text.h"
#include "language/code_flow.h"
#include "core/module_seal.h"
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
  std::size_t next = 0;  // the entry to take next
  const bool watched = take_limit_ > 0 || trace_.on() || console_.output_to_terminal();
  for (;;) {
    while (next == entries_.size()) read_group();
    if (take_limit_ > 0 && ++takes_ > take_limit_) {
      limit_reached_ = true;
      code_.close();
      return 0;
    }
    const std::size_t at = next++;
    Entry& entry = entries_[at];
    Flow flow = flow_after_take(entry.take);
    if (entry.take == GroupReader::Take::kRecord) {
      if (entry.statement < Entry::kNotDecoded) [[unlikely]] {
        // Records that do nothing (empty ones, one entry for a run of them;
        // unknown opcodes) take no decoded room: only the trace sees them.
        if (trace_.on()) pass_over(entry, records_[at]);
        continue;
      }
      if (trace_.on()) [[unlikely]] trace_record(records_[at]);
      if (entry.statement == Entry::kNotDecoded) {
        const Record& record = records_[at];
        if (!statement_for_opcode(static_cast<unsigned char>(record.clear[0]))) {
          entry.statement = Entry::kPassedOver;
          continue;
        }
        entry.statement = static_cast<std::int32_t>(engine_.decode_record({record.clear, record.size}, program_));
      }
      std::size_t statement = static_cast<std::size_t>(entry.statement);
      console_.flush_if_due();
      flow = flow_after_record(engine_.run_record(program_, statement));
      if (flow == Flow::kJump) flow = jump(statement, next);
      // Records decoded before, while nothing is due between them: in one lane.
      if (flow == Flow::kNext && !watched && next < entries_.size() && entries_[next].statement >= 0)
        flow = run_decoded(next);
    }
    switch (flow) {
      case Flow::kNext:
      case Flow::kNextGroup:
      case Flow::kJump: break;
      case Flow::kEnd:
        code_.close();
        return 0;
      case Flow::kRuntimeError: return runtime_error_report();
    }
  }
}

// Decoded records one after the other from the entry `next`, for as long
// as nothing needs doing between them (no take limit, no trace, no terminal
// to show output on: the caller knows) and every GOTO met knows its target.
// `next` is left at the entry to take next.
Runtime::Flow Runtime::run_decoded(std::size_t& next) {
  // Nothing here decodes: whether csrlin is read stays as it is.
  return engine_.cursor_row_read() ? run_decoded<true>(next) : run_decoded<false>(next);
}

template <bool kCursorRowRead>
Runtime::Flow Runtime::run_decoded(std::size_t& next) {
  // Nothing here reads groups: the entries stay where they are.
  const Entry* const entries = entries_.data();
  const std::size_t count = entries_.size();
  std::size_t at = next;
  Flow flow = Flow::kNext;
  while (at < count && entries[at].statement >= 0) {
    std::size_t statement = static_cast<std::size_t>(entries[at++].statement);
    const Outcome outcome =
        kCursorRowRead ? engine_.run_record(program_, statement) : engine_.run_chain(program_, statement);
    if (outcome == Outcome::kNext) continue;
    if (outcome == Outcome::kJump) {
      if (const std::int32_t target = program_.statement(statement).target; target >= 0) {
        at = static_cast<std::size_t>(target);
        continue;
      }
      flow = jump(statement, at);
    } else {
      flow = flow_after_record(outcome);
    }
    break;
  }
  next = at;
  return flow;
}

// A GOTO's target, sought once: again from the start of the code section,
// the entry behind the first equal label record.
std::int32_t Runtime::find_target(std::size_t statement) {
  // The search may read groups (entries_ may move): the statement is found
  // again behind it.
  const std::int32_t target = label_target(program_.label(statement));
  program_.statement(statement).target = target;
  return target;
}

// The own file, at the first byte behind the module: the file the system
// started, opened through the kernel's own link, not by the name that link
// shows (which may hold another file by now).
void Runtime::open_code() {
  if (code_path_.empty())
    code_.open_program_file();
  else
    code_.open(code_path_);
  console_.keep_from_screen_file(code_path_.empty() ? program_path() : code_path_);
  const long start = code_path_.empty() ? code_start_position() : code_start_;
  code_.seek_byte(start);
  // Room for what the code section can hold, taken once: a record is some
  // bytes long and decodes to a few units. Room not filled costs no memory.
  FileStamp stamp;
  if (code_.stamp(stamp) && stamp.size >= start) {
    const auto bytes = static_cast<std::size_t>(stamp.size - start + 1);
    entries_.reserve(bytes / 4 + 16);
    records_.reserve(bytes / 4 + 16);
    program_.reserve(bytes / 2 + 16);
  }
}

// The next group of the code section, its takes appended to entries_: each
// code record kept in clear (decoded when it first runs), each label record
// indexed unless an earlier one has its text. At the end of the file (the
// last group ended with the group marker) the read throws, in execution
// mode and in a label search alike. A group that runs out without a marker
// is damaged: nothing beyond it is read.
void Runtime::read_group() {
  const std::string_view bytes = code_.read_line_view();
  GroupReader reader(bytes);
  std::string_view record;
  for (;;) {
    const GroupReader::Take take = reader.next(record);
    switch (take) {
      case GroupReader::Take::kRecord: {
        if (record.empty()) {
          add_empty_record();
          continue;
        }
        // Opcodes and the bytes that split groups are outside the
        // substitution: the record in clear has the record's place and size.
        const std::string_view clear = keep(record);
        substitute_into(const_cast<char*>(clear.data()), record);
        add_take(take, {clear.data(), static_cast<std::uint32_t>(clear.size()), ++records_read_});
        continue;
      }
      case GroupReader::Take::kLabel:
        // Byte for byte as read: label records are written unsubstituted.
        add_take(take, {nullptr, 0, ++records_read_});
        labels_.add(keep(record.substr(1)), static_cast<std::uint32_t>(entries_.size()));  // an earlier one stays
        continue;
      case GroupReader::Take::kGroupEnd: break;
      case GroupReader::Take::kProgramEnd:
      case GroupReader::Take::kDamaged: reading_over_ = true; break;
    }
    add_take(take, {});
    last_take_ = take;
    return;
  }
}

// A take appended, its record beside it at the same index.
void Runtime::add_take(GroupReader::Take take, const Record& record) {
  entries_.push_back({Entry::kNotDecoded, take});
  records_.push_back(record);
}

// An empty record does nothing: a run of them is one entry, whose record
// counts them (its size) from the first one's number, so that a program of
// empty records takes room in proportion to its runs, not to its bytes.
void Runtime::add_empty_record() {
  ++records_read_;
  if (!entries_.empty() && entries_.back().statement == Entry::kEmptyRecords &&
      records_.back().size < UINT32_MAX) {
    ++records_.back().size;
    return;
  }
  entries_.push_back({Entry::kEmptyRecords, GroupReader::Take::kRecord});
  records_.push_back({nullptr, 1, records_read_});
}

// The trace of records that do nothing: one line each.
void Runtime::pass_over(const Entry& entry, const Record& record) {
  if (entry.statement != Entry::kEmptyRecords) {
    trace_record(record);
    return;
  }
  for (std::uint32_t i = 0; i < record.size; ++i) trace_record({nullptr, 0, record.number + i});
}

// Room for `bytes` in the blocks of record text, filled with them.
std::string_view Runtime::keep(std::string_view bytes) {
  constexpr std::size_t kBlockSize = 64 * 1024;
  if (bytes.size() > block_left_) {
    const std::size_t size = std::max(kBlockSize, bytes.size());
    blocks_.emplace_back(new char[size]);
    block_free_ = blocks_.back().get();
    block_left_ = size;
  }
  char* at = block_free_;
  std::copy(bytes.begin(), bytes.end(), at);
  block_free_ += bytes.size();
  block_left_ -= bytes.size();
  return {at, bytes.size()};
}

// The entry behind the first label record equal to `label`, reading on
// through the code section as far as needed; kLabelMissing or
// kSearchDamaged where the search ends without one.
std::int32_t Runtime::label_target(std::string_view label) {
  for (;;) {
    const std::uint32_t found = labels_.find(label);
    if (found != LabelIndex::kNotFound) return static_cast<std::int32_t>(found);
    if (reading_over_) return last_take_ == GroupReader::Take::kProgramEnd ? kLabelMissing : kSearchDamaged;
    read_group();
  }
}

// "+ program:#N: text": N counts the code section's code and label records
// from 1 (a condition belongs to the record it guards).
void Runtime::trace_record(const Record& record) {
  std::string where(base_name(program_path()));
  where.append(":#").append(std::to_string(record.number));
  trace_.write(where, record_text({record.clear, record.size}));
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
