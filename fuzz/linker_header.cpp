// Fuzz target: the linker's reading of a .coc file. Every line of the input
// goes through header_field with both key lengths, against the rule that a
// field is accepted only when its "#" lies among the first 253 characters
// behind the key; then, when the header keeps the run inside the scratch
// folder, the linker's whole main sequence runs on the input as a .coc file:
// no terminal, an empty keyboard (the prompts meet the end of input), waits
// that return at once. Its runtime module is a small file of the scratch
// folder; a header that names another file is read for the fields only,
// so that a fuzz run neither copies nor writes anything outside its folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/text_files.h"
#include "core/failure.h"
#include "fuzz/fuzz_host.h"
#include "linker/linker.h"

namespace {

constexpr const char* kTarget = "linker_header";
constexpr std::string_view kModuleName = "vxrun10.lib";
constexpr std::string_view kCocName = "input.coc";  // outputs are input.<type>

void check_field(std::string_view line, std::size_t key_length) {
  const std::optional<std::string> field = vx::header_field(line, key_length);
  const std::string_view behind = line.size() > key_length ? line.substr(key_length) : std::string_view();
  const std::size_t hash = behind.find('#');
  const bool accepted = hash != std::string_view::npos && hash < 253;
  if (accepted != field.has_value() || (field && *field != behind.substr(0, hash)))
    vx::fuzz::oracle_failed(kTarget, "header_field does not follow the \"#\" rule for key length " +
                                         std::to_string(key_length));
}

// The header fields as the linker will read them (lines 4 and 6 by the text
// reading rules); true when the run stays in the scratch folder: the module
// is "none", the scratch folder's own, or a name found nowhere, and the
// program type holds no "/".
bool stays_in_scratch(const std::string& coc) {
  vx::TextInput in;
  in.open(coc);
  std::string lines[6];
  for (int i = 0; i < 6 && !in.at_end(); ++i) lines[i] = in.read_line();
  const std::optional<std::string> module = vx::header_field(lines[3], vx::kRuntimeModuleKeyLength);
  const std::optional<std::string> type = vx::header_field(lines[5], vx::kProgramTypeKeyLength);
  if (type && type->find('/') != std::string::npos) return false;
  if (!module || *module == vx::kNoRuntimeModule) return true;
  if (module->find('/') != std::string::npos) return false;
  // Found beside the fuzz program: not ours to copy.
  return vx::find_runtime_module(*module, vx::host::host_system()).find('/') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The linker's files are named relative to the current folder.
  if (::chdir(vx::fuzz::scratch_folder().c_str()) != 0) std::abort();
  ::setenv("VX_FAST", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vx::fuzz::as_text(data, size);
  for (std::size_t start = 0; start <= input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    check_field(line, vx::kRuntimeModuleKeyLength);
    check_field(line, vx::kProgramTypeKeyLength);
    start = end + 1;
  }
  try {
    (void)vx::executable_name(input.substr(0, 300), input.substr(0, 40));
  } catch (const vx::Failure&) {
  }

  vx::fuzz::write_file(std::string(kModuleName), "MZ module\r\n");
  vx::fuzz::write_file(std::string(kCocName), input);
  try {
    if (stays_in_scratch(std::string(kCocName))) {
      vx::Console console(vx::fuzz::quiet_console());
      vx::Linker linker(console);
      try {
        linker.run(kCocName);
      } catch (const vx::Failure&) {
        // A failure outside every trap: the diagnostic of run_program.
      }
    }
  } catch (const vx::Failure&) {
  }
  vx::fuzz::remove_scratch_files("input.");
  return 0;
}
