// vxrun10, the runtime module at the front of every linked executable: it
// opens its own file, moves to the code section appended behind the module
// and carries out the code records with the statement engine. A GOTO reads
// the code section again from its start up to the first equal record; since
// the program's file cannot change while it runs, each group is read once
// (its label records indexed then), each record decoded when it first runs
// (so that a loop's statements lie together, in the order they run), and
// each GOTO keeps where its label stands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/text_files.h"
#include "common/trace.h"
#include "core/text.h"
#include "core/variable_table.h"
#include "language/code_flow.h"
#include "language/label_index.h"
#include "language/statement_engine.h"

namespace vx {

/// The byte position (1 for the first byte) where the appended code begins:
/// this module file's own length plus one, written into it by the build.
long code_start_position();

/// False when the program's own file ends where the module ends: the
/// runtime module was started by itself, without code appended.
bool code_appended();

class Runtime {
 public:
  /// `run_command` runs SHELL lines (by default through the command
  /// interpreter); tests and fuzzing pass a recording fake.
  explicit Runtime(Console& console, StatementEngine::CommandRunner run_command = {});

  /// Reads the code from `path` at byte `start` (1 for the first) instead of
  /// the program's own file at the code start position: for tests and
  /// fuzzing.
  void set_code(std::string path, long start);
  /// Ends the run, as the end marker does, after this many records and
  /// markers were taken (0: no limit). For fuzzing, where jumps never end.
  void set_take_limit(long takes) { take_limit_ = takes; }
  /// True when the last run ended at the take limit.
  bool limit_reached() const { return limit_reached_; }

  /// Runs the code section behind the module in the program's own file, with
  /// `command_tail` as cmdln. Returns 0 at the end marker and at an
  /// end-of-program record, kExitFailure after the runtime error report.
  /// Platform failures (the own file unreadable, reading past its end,
  /// colours, cursor, commands) throw Failure: no handler is armed.
  int run(const std::string& command_tail);

 private:
  using Flow = CodeFlow;
  // One take of the code section, in the order read: a code record (the
  // index of its first statement once decoded), a label record, or a
  // group's last take. All the record loop reads of a take; its text lies
  // apart (Record), so that a large program's takes stay few pages.
  struct Entry {
    static constexpr std::int32_t kNotDecoded = -1;
    // A record that does nothing: its opcode is no statement's.
    static constexpr std::int32_t kPassedOver = -2;
    // A run of empty records; its Record's size counts them.
    static constexpr std::int32_t kEmptyRecords = -3;
    std::int32_t statement = kNotDecoded;
    GroupReader::Take take = GroupReader::Take::kGroupEnd;
  };
  // The take's record in clear (none for a group's last take) and its
  // number: code and label records counted from 1.
  struct Record {
    const char* clear = nullptr;
    std::uint32_t size = 0;
    std::uint32_t number = 0;
  };
  void open_code();
  void read_group();
  void add_take(GroupReader::Take take, const Record& record);
  void add_empty_record();
  [[gnu::cold, gnu::noinline]] void pass_over(const Entry& entry, const Record& record);
  std::string_view keep(std::string_view bytes);
  std::int32_t label_target(std::string_view label);
  // Where a GOTO's label search ends when no label record matches: at the
  // end marker (the program ends) or at a damaged group (the runtime error
  // report).
  static constexpr std::int32_t kLabelMissing = -2;
  static constexpr std::int32_t kSearchDamaged = -3;
  // GOTO (the statement at `statement`): on behind its label record
  // (`next`) once it was found.
  Flow jump(std::size_t statement, std::size_t& next) {
    std::int32_t target = program_.statement(statement).target;
    if (target == DecodedStatement::kNoTarget) [[unlikely]] target = find_target(statement);
    if (target >= 0) [[likely]] {
      next = static_cast<std::size_t>(target);
      return Flow::kNext;
    }
    return target == kLabelMissing ? Flow::kEnd : Flow::kRuntimeError;
  }
  [[gnu::noinline]] std::int32_t find_target(std::size_t statement);
  Flow run_decoded(std::size_t& next);
  template <bool kCursorRowRead>
  Flow run_decoded(std::size_t& next);
  int runtime_error_report();
  // Out of the line loop: only the test of trace_.on() stays in it.
  [[gnu::cold, gnu::noinline]] void trace_record(const Record& record);

  Console& console_;
  VariableTable variables_;
  StatementEngine engine_;
  TextInput code_;
  std::string code_path_;  // empty: the program's own file
  long code_start_ = 0;
  long take_limit_ = 0, takes_ = 0;
  bool limit_reached_ = false;
  // The code section read so far: every take, and the records decoded.
  std::vector<Entry> entries_;
  std::vector<Record> records_;  // records_[i] is the record of entries_[i]
  DecodedProgram program_;
  bool reading_over_ = false;  // a group held the end marker or was damaged
  GroupReader::Take last_take_ = GroupReader::Take::kGroupEnd;  // of the last group read
  // The first label record of each text read so far (without its "%", kept
  // in the blocks below), and the entry behind it.
  LabelIndex labels_;
  // The records' text in clear, in blocks that never move: the decoded
  // statements point into it.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_free_ = nullptr;
  std::size_t block_left_ = 0;
  std::uint32_t records_read_ = 0;  // code and label records
  Trace trace_;                     // VX_TRACE
};

}  // namespace vx
