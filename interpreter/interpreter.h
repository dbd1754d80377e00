// vxi: runs a script source file line by line. A GOTO reads the script again
// from the top up to the label line; the lines are kept, decoded, while the
// file does not change, and each GOTO remembers where its label stands, so
// that a jump costs neither reading nor searching.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/trace.h"
#include "core/failure.h"
#include "core/variable_table.h"
#include "interpreter/script_file.h"
#include "checker/check_command.h"
#include "language/script_check.h"
#include "language/statement_engine.h"

namespace vx {

class Interpreter {
 public:
  /// `run_command` runs SHELL lines (by default through the command
  /// interpreter); tests and fuzzing pass a recording fake.
  explicit Interpreter(Console& console, StatementEngine::CommandRunner run_command = {});

  /// Ends the run, as at the end of the script, after this many lines were
  /// carried out (0: no limit). For fuzzing, where GOTO loops never end.
  void set_line_limit(long lines) { line_limit_ = lines; }

  /// Where a failure that ends the run with the usage line is named (the
  /// script, the line, the statement, the reason); nullptr: nowhere (the
  /// default, for tests and fuzzing). vxi names stderr.
  void set_diagnostics(std::FILE* stream) { diagnostics_ = stream; }

  /// Runs the script named by `script_name` (the command tail; `typed` is
  /// the tail as typed, see resolve_name) after the banner; returns the exit
  /// status.
  int run(const std::string& script_name, std::string_view typed = {});

 private:
  enum class Flow { kNext, kEnd };
  void start_from_top() {
    // The built-ins were named in run(); only their values can have changed
    // since (csrlin keeps its own).
    if (variables_.version(VariableTable::kOwnName) != own_name_version_ ||
        variables_.version(VariableTable::kCommandLine) != command_line_version_)
      reset_builtins();
    next_line_ = 0;
    counted_from_ = 0;
  }
  void reset_builtins();
  float line_number() const;
  std::int32_t decode_line(std::size_t index);
  [[gnu::noinline]] void run_lines();
  Flow run_line(std::size_t first);
  Flow after_line(Outcome outcome, std::size_t statement);
  template <bool kOnTerminal>
  [[gnu::noinline]] Flow run_decoded_lines();
  void jump_opened(std::size_t statement, bool kept);
  bool may_have_changed_files(Statement kind);
  void jump(std::size_t statement);
  [[gnu::noinline]] bool line_duties(std::size_t index);
  // Counts a line read; false once the line limit is passed.
  bool within_line_limit() { return ++lines_read_ <= line_limit_; }
  void unmatched_line(std::string_view statement_text);
  // Out of the line loop: only the test of trace_.on() stays in it.
  [[gnu::cold, gnu::noinline]] void trace_line(std::size_t index);
  void report_failed_line(const Failure& failure);
  void report_on_stderr(RunEvent event);
  const ScriptCheck& script_check();

  Console& console_;
  VariableTable variables_;
  StatementEngine engine_;
  ScriptFile script_;
  std::string script_name_;
  std::string typed_;     // the command tail as typed
  std::string own_name_;  // the script name in upper case, for ownname
  // The write counts of ownname and cmdln when they were last given their
  // start values: while they are unchanged, so are the values.
  std::uint32_t own_name_version_ = 0, command_line_version_ = 0;
  long input_waits_seen_ = 0;  // the console's input_waits() at the last INPUT
  long line_limit_ = 0;
  long lines_read_ = 0;  // by the line loop, while there is a line limit
  std::FILE* diagnostics_ = nullptr;
  // The checker's findings on the script, made for the first report and
  // kept while the lines are the same (their text, their number).
  ScriptCheck check_;
  const char* checked_text_ = nullptr;
  std::size_t checked_lines_ = 0;
  std::size_t next_line_ = 0;  // index of the next line to read
  std::size_t counted_from_ = 0;  // where the line count last started (see line_number)
  Trace trace_;             // VX_TRACE
  std::string trace_name_;  // the script's file name as found, for the trace
};

}  // namespace vx
