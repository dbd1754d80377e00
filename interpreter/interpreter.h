// vxi: runs a script source file line by line. It keeps no parsed form of
// the script: a GOTO reads the file again from the top up to the label line.
#pragma once

#include <string>

#include "common/console.h"
#include "common/shell_files.h"
#include "common/variable_table.h"
#include "interpreter/statement_engine.h"

namespace vx {

class Interpreter {
 public:
  explicit Interpreter(Console& console);

  /// Runs the script named by `script_name` (the command tail) after the
  /// banner; returns the exit status.
  int run(const std::string& script_name);

 private:
  enum class Flow { kNext, kJump, kEnd };
  void open_script();
  void search_label();
  Flow execute_line(std::string_view line);
  void unmatched_line(std::string_view statement_text);

  Console& console_;
  VariableTable variables_;
  StatementEngine engine_;
  TextInput script_;
  std::string script_name_;
  float line_number_ = 0;
  bool jump_pending_ = false;
  std::string label_sought_;
};

}  // namespace vx
