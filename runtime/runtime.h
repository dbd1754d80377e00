// vxrun10, the runtime module at the front of every linked executable: it
// opens its own file, moves to the code section appended behind the module
// and carries out the code records with the statement engine. A GOTO reads
// the code section again from its start up to the first equal record; since
// the program's file cannot change while it runs, the groups are kept as
// they were read and the place behind each label found is remembered.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/console.h"
#include "common/shell_files.h"
#include "common/trace.h"
#include "common/variable_table.h"
#include "language/code_flow.h"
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
  // Where reading goes on: a group (counted from 0) and a byte in it.
  struct Place {
    std::size_t group = 0;
    std::size_t offset = 0;
  };
  void open_code();
  const std::string& group(std::size_t index);
  Flow run_group(Place& place);
  Flow run_record(std::string_view record_in_clear);
  int runtime_error_report();
  // Out of the line loop: only the test of trace_.on() stays in it.
  [[gnu::cold, gnu::noinline]] void trace_record(std::size_t group, std::size_t at, std::string_view record_in_clear);

  Console& console_;
  VariableTable variables_;
  StatementEngine engine_;
  TextInput code_;
  std::string code_path_;  // empty: the program's own file
  long code_start_ = 0;
  long take_limit_ = 0, takes_ = 0;
  bool limit_reached_ = false;
  // The code section's groups read so far, as read (for the label search)
  // and with the substitution undone (for carrying records out): a record
  // stands at the same offset in both.
  std::vector<std::string> groups_;
  std::vector<std::string> clear_groups_;
  std::unordered_map<std::string, Place> labels_;  // label sought -> behind its record
  bool searching_ = false;  // label search: records are compared, not carried out
  std::string label_sought_;
  Trace trace_;                            // VX_TRACE
  std::vector<long> trace_first_record_;  // per group read: its first record's number
};

}  // namespace vx
