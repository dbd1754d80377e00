// Fuzz target: the interpreter's line loop and keyword dispatch on arbitrary
// script text. The input is the script file; the run has no terminal, an
// empty keyboard, waits that return at once and SHELL lines that are only
// recorded. A line limit ends GOTO loops, so a looping script ends the input,
// not the fuzzer.
//
// Oracle: the interpreter keeps the script's lines decoded and the place of
// each label; the runner of fuzz/line_runner.h reads the file again at every
// GOTO and takes every line apart anew, as the rules are written. Where the
// runner met no limit, both end the same way, having run the same commands,
// and leave the same screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "core/failure.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/line_runner.h"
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
constexpr const char* kTarget = "interpreter";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string script = vx::fuzz::scratch_folder() + "/script.vx";
  vx::fuzz::write_file(script, vx::fuzz::as_text(data, size));

  vx::Console console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands commands;
  vx::Interpreter interpreter(console, commands.runner());
  const long limit = line_limit(vx::fuzz::as_text(data, size));
  interpreter.set_line_limit(limit);
  const int status = interpreter.run(script);

  vx::Console model_console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands model_commands;
  vx::fuzz::LineRunner model(model_console, model_commands.runner(), limit);
  const vx::fuzz::LineRunner::End end = model.run(script);

  if (end == vx::fuzz::LineRunner::End::kLimit) return 0;
  if ((status == 0) != (end == vx::fuzz::LineRunner::End::kEnd))
    vx::fuzz::oracle_failed(kTarget, "the interpreter and the re-reading runner end differently");
  if (commands.count() != model_commands.count() || commands.first_lines() != model_commands.first_lines())
    vx::fuzz::oracle_failed(kTarget, "the interpreter and the runner ran different commands");
  if (console.screen_dump() != model_console.screen_dump())
    vx::fuzz::oracle_failed(kTarget, "the interpreter and the runner leave different screens");
  return 0;
}
