// The interpreter's line loop: what it does between lines.
#include "interpreter/interpreter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/paths.h"
#include "common/test_host.h"

namespace vx {
namespace {

// Runs `script` with a line limit: the screen's fifth row (the first behind
// the banner), without trailing blanks.
std::string run_limited(const std::string& script, long line_limit) {
  const std::string folder = test_host::make_scratch_folder("vx_interpreter_");
  const std::string name = join_path(folder, "limited.vx");
  std::ofstream(name, std::ios::binary) << script;
  Console::Options options;
  options.out_fd = test_host::null_descriptor();
  options.real_time = false;
  std::string row;
  {
    Console console(options);
    Interpreter interpreter(console, [](const std::string&) {});
    interpreter.set_line_limit(line_limit);
    EXPECT_EQ(interpreter.run(name), 0);
    std::istringstream dump(console.screen_dump());
    for (int i = 0; i < 5; ++i) std::getline(dump, row);
    row.erase(row.find_last_not_of(' ') + 1);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return row;
}

// The line limit ends a script that never ends, counting every line read:
// comments and label lines too.
TEST(InterpreterLimits, TheLineLimitCountsEveryLineRead) {
  // Lines 1 to 6, then 4 a pass (the label line passed over) from line 7 on.
  const std::string script = "DEC [n]\n%again\nREM counted\nCALCVAR [n]=[n]+'1'\nECHO [n]\nGOTO again\n";
  const struct {
    long limit;
    const char* row;
  } cases[] = {{4, ""}, {5, " 1"}, {8, " 1"}, {9, " 1 2"}, {13, " 1 2 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(run_limited(script, c.limit), c.row);
  }
}

}  // namespace
}  // namespace vx
