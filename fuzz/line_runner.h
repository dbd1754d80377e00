// The interpreter's line loop as its rules are written, for the fuzz target:
// the script read from its file at the start and again at every GOTO, the
// label searched from the top each time, every line taken apart anew by the
// statement engine (execute, not the decoded form kept between runs). The
// interpreter keeps the lines, their decoded statements and where each label
// stands; this runner keeps nothing, so that the two can be compared. SHELL
// goes to a recording fake; a line limit ends a script that jumps for ever.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "core/variable_table.h"
#include "language/statement_engine.h"

namespace vx::fuzz {

class LineRunner {
 public:
  enum class End {
    kEnd,    // the end of the script, an end statement, a GOTO that found no label
    kUsage,  // a failure: the usage line
    kLimit,  // the line limit was reached
  };

  LineRunner(Console& console, StatementEngine::CommandRunner commands, long line_limit);

  /// Runs the script in the file `name` after the banner, as vxi does.
  End run(const std::string& name);

 private:
  void open(const std::string& name, const std::string& label);

  Console& console_;
  VariableTable variables_;
  StatementEngine engine_;
  long lines_left_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  float line_number_ = 0;
  std::string own_name_;
};

}  // namespace vx::fuzz
