// vxrun10, the runtime module at the front of every linked executable: it
// opens its own file, moves to the code section appended behind the module
// and carries out the code records with the statement engine. Like the
// interpreter it keeps no parsed form and no table of labels: a GOTO reads
// the code section again from its start up to the label record.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/shell_files.h"
#include "common/variable_table.h"
#include "interpreter/statement_engine.h"

namespace vx {

/// The byte position (1 for the first byte) where the appended code begins:
/// this module file's own length plus one, written into it by the build.
long code_start_position();

class Runtime {
 public:
  explicit Runtime(Console& console);

  /// Runs the code section behind the module in the program's own file, with
  /// `command_tail` as cmdln. Returns 0 at the end marker and at an
  /// end-of-program record, kExitFailure after the runtime error report.
  /// Platform failures (the own file unreadable, reading past its end,
  /// colours, cursor, commands) throw Failure: no handler is armed.
  int run(const std::string& command_tail);

 private:
  enum class Flow { kNext, kNextGroup, kJump, kEnd, kRuntimeError };
  void open_code();
  Flow run_group(std::string_view group);
  Flow run_record(std::string_view record);
  void refresh_cursor_row();
  int runtime_error_report();

  Console& console_;
  VariableTable variables_;
  StatementEngine engine_;
  TextInput code_;
  bool searching_ = false;  // label search: records are compared, not carried out
  std::string label_sought_;
  std::string operand_;  // the record being carried out, in clear; reused
  // csrlin's text and the row it was made for (0: none yet); most records
  // leave the row as it was.
  int csrlin_row_ = 0;
  std::string csrlin_text_;
};

}  // namespace vx
