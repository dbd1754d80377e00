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

#include "common/console.h"
#include "common/failure.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/line_runner.h"
#include "interpreter/interpreter.h"

namespace {

// Enough for every statement of a few GOTO rounds through a long script.
constexpr long kLineLimit = 2000;
constexpr const char* kTarget = "interpreter";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string script = vx::fuzz::scratch_folder() + "/script.vx";
  vx::fuzz::write_file(script, vx::fuzz::as_text(data, size));

  vx::Console console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands commands;
  vx::Interpreter interpreter(console, commands.runner());
  interpreter.set_line_limit(kLineLimit);
  const int status = interpreter.run(script);

  vx::Console model_console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands model_commands;
  vx::fuzz::LineRunner model(model_console, model_commands.runner(), kLineLimit);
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
