// Fuzz target: the runtime module's group and record reading and record
// execution on an arbitrary code section. The input is appended to a small
// stand-in module file, as the linker appends a code section, and read from
// the byte behind the module; SHELL lines are only recorded, the keyboard is
// empty, waits return at once, and a record limit ends jumps for ever.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "fuzz/code_runner.h"
#include "fuzz/fuzz_host.h"

namespace {

// Bytes a text reader would stumble over if the reading started too early:
// a line end, a NUL, 0x1A and the markers.
constexpr std::string_view kModule{"MZ\r\n\x01\x02\x01\x1b\x01\0\x1a module\r\n", 20};
constexpr long kRecordLimit = 5000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string program = vx::fuzz::scratch_folder() + "/program.exe";
  std::string bytes(kModule);
  bytes.append(vx::fuzz::as_text(data, size));
  vx::fuzz::write_file(program, bytes);
  vx::Console console(vx::fuzz::quiet_console());
  vx::fuzz::RecordingCommands commands;
  vx::fuzz::CodeRunner runner(console, commands.runner(), kRecordLimit);
  runner.run(program, static_cast<long>(kModule.size()) + 1);
  return 0;
}
