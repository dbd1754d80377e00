// Fuzz target: the interpreter's line loop and keyword dispatch on arbitrary
// script text. The input is the script file; the run has no terminal, an
// empty keyboard, waits that return at once and SHELL lines that are only
// recorded. A line limit ends GOTO loops, so a looping script ends the input,
// not the fuzzer.
#include <cstdint>
#include <string>

#include "common/console.h"
#include "fuzz/fuzz_host.h"
#include "interpreter/interpreter.h"

namespace {

// Enough for every statement of a few GOTO rounds through a long script.
constexpr long kLineLimit = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string script = vx::fuzz::scratch_folder() + "/script.vx";
  vx::fuzz::write_file(script, vx::fuzz::as_text(data, size));
  vx::Console console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands commands;
  vx::Interpreter interpreter(console, commands.runner());
  interpreter.set_line_limit(kLineLimit);
  interpreter.run(script);
  return 0;
}
