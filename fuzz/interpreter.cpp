// Fuzz target: the interpreter's line loop and keyword dispatch on arbitrary
// script text. The input is the script file; the run has no terminal, an
// empty keyboard, waits that return at once and SHELL lines that are only
// recorded. A line limit ends GOTO loops, so a looping script ends the input,
// not the fuzzer.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "fuzz/fuzz_host.h"
#include "interpreter/interpreter.h"

namespace {

// The line limit: every line of the script once, then a few more rounds of
// a short loop. A fixed 2000 lines made every looping script run 2000 lines,
// each some microseconds under the sanitizers (and a SHELL, INPUT or PAUSE in
// the loop reads the whole script again per round): such loops took most of
// a run's time and found nothing a few rounds do not.
constexpr long kLinesBeyond = 20;

long line_limit(std::string_view script) {
  long lines = 1;
  for (char c : script) lines += c == '\n' || c == '\r';
  return lines + kLinesBeyond;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string script = vx::fuzz::scratch_folder() + "/script.vx";
  vx::fuzz::write_file(script, vx::fuzz::as_text(data, size));
  vx::Console console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands commands;
  vx::Interpreter interpreter(console, commands.runner());
  interpreter.set_line_limit(line_limit(vx::fuzz::as_text(data, size)));
  interpreter.run(script);
  return 0;
}
