// Fuzz target: the runtime module's group and record reading and record
// execution on an arbitrary code section. The input is appended to a small
// stand-in module file, as the linker appends a code section, and the
// runtime module's own class runs it from the byte behind the module; SHELL
// lines are only recorded, the keyboard is empty, waits return at once, and
// a limit on the records taken, which grows with the code, ends jumps for
// ever.
//
// Oracle: the runtime keeps the groups it has read and the places of the
// labels it has found; the reader of fuzz/code_runner.h reads the file again
// at every GOTO, as the rules are written. Where neither met the limit, both
// end the same way, having run the same commands, and a program that ended
// normally leaves the same screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "core/failure.h"
#include "fuzz/code_runner.h"
#include "fuzz/fuzz_host.h"
#include "runtime/runtime.h"

namespace {

// Bytes a text reader would stumble over if the reading started too early:
// a line end, a NUL, 0x1A and the markers.
constexpr std::string_view kModule{"MZ\r\n\x01\x02\x01\x1b\x01\0\x1a module\r\n", 20};
// The limit on records and markers taken: every record of the code once,
// then a few more rounds of a short loop. A fixed 5000 made every looping
// program take 5000 records, twice (runtime and model), which took most of a
// run's time and found nothing a few rounds do not.
constexpr long kTakesBeyond = 20;

long take_limit(std::string_view code) {
  long takes = 1;  // every record and marker ends in 0x01
  for (char c : code) takes += c == '\x01';
  return takes + kTakesBeyond;
}

constexpr const char* kTarget = "runtime_records";

using End = vx::fuzz::CodeRunner::End;

End run_runtime(vx::Console& console, vx::fuzz::RecordingCommands& commands, const std::string& program,
                long limit) {
  vx::Runtime runtime(console, commands.runner());
  runtime.set_code(program, static_cast<long>(kModule.size()) + 1);
  runtime.set_take_limit(limit);
  try {
    const int status = runtime.run("A B");
    if (runtime.limit_reached()) return End::kLimit;
    return status == 0 ? End::kEnd : End::kRuntimeError;
  } catch (const vx::Failure&) {
    return End::kPlatformFailure;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string program = vx::fuzz::scratch_folder() + "/program.exe";
  std::string bytes(kModule);
  bytes.append(vx::fuzz::as_text(data, size));
  vx::fuzz::write_file(program, bytes);

  vx::Console runtime_console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands runtime_commands;
  const long limit = take_limit(vx::fuzz::as_text(data, size));
  const End runtime_end = run_runtime(runtime_console, runtime_commands, program, limit);

  vx::Console model_console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands model_commands;
  vx::fuzz::CodeRunner model(model_console, model_commands.runner(), limit);
  const End model_end = model.run(program, static_cast<long>(kModule.size()) + 1);

  if (runtime_end == End::kLimit || model_end == End::kLimit) return 0;
  if (runtime_end != model_end) vx::fuzz::oracle_failed(kTarget, "the runtime and the re-reading model end differently");
  if (runtime_commands.count() != model_commands.count() ||
      runtime_commands.first_lines() != model_commands.first_lines())
    vx::fuzz::oracle_failed(kTarget, "the runtime and the model ran different commands");
  if (runtime_end == End::kEnd && runtime_console.screen_dump() != model_console.screen_dump())
    vx::fuzz::oracle_failed(kTarget, "the runtime and the model leave different screens");
  return 0;
}
