// vxlk: joins the code section of a .coc file with the runtime module into a
// stand-alone executable, or writes the two outputs of a .coc file that needs
// no runtime module.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/text_files.h"
#include "core/failure.h"

namespace vx {

// {==== Pure pieces ====

/// Header lines 4 and 6 begin with a key of this many characters, skipped
/// without being compared with anything.
inline constexpr std::size_t kRuntimeModuleKeyLength = 15;  // "Runtime_Module="
inline constexpr std::size_t kProgramTypeKeyLength = 13;    // "Program_Type="

/// The runtime module name that means: no runtime module is needed.
inline constexpr std::string_view kNoRuntimeModule = "none";

/// The value of a header line: the text behind its first `key_length`
/// characters up to the first "#". Nothing when that "#" is not among the
/// first 253 characters of the text behind the key (the limited scan gave
/// up): the header is damaged.
std::optional<std::string> header_field(std::string_view line, std::size_t key_length);

/// The COC name less its last three characters, then the program type
/// (hello.coc and exe give hello.exe, hello gives heexe). Throws Failure when
/// the name has fewer than three characters.
std::string executable_name(std::string_view coc_name, std::string_view program_type);

/// What the linker writes to the output file.
enum class LinkMode {
  kRuntime,    // a copy of the runtime module, then the code section
  kPlain,      // no runtime module, type "com": the code section alone
  kCodeArray,  // no runtime module, any other type: the four bytes "MZ" 0x14 0x14
};
/// The mode a runtime module name and a (lowered) program type select.
LinkMode link_mode(std::string_view runtime_module, std::string_view program_type);

// }====

// {==== Runtime module file ====

/// The systems vxlk links for; each has a runtime module of its own.
inline constexpr std::string_view kTargets[] = {"linux", "windows"};

/// The target VX_TARGET's value (`setting`, nullptr when unset) names: the
/// host's system when unset or empty, else one of kTargets in any letter
/// case; nothing for any other value.
std::optional<std::string> link_target(const char* setting);

/// The folder of the installed runtime modules for `target`, found relative
/// to vxlk's own file: <vxlk dir>/../lib/vorlix for the host's system, and a
/// folder named after the target below that for every other target.
std::string runtime_module_folder(std::string_view target);

/// The file a runtime module name stands for when linking for `target`: the
/// name itself when it has a directory part or names an entry of the current
/// folder (case-blind), else the same name beside vxlk's own file (the build
/// folder; for the host's system only), else in the target's runtime module
/// folder; else the name unchanged, so that opening it fails.
std::string find_runtime_module(const std::string& name, std::string_view target);

/// The executable's permission: all bits, less the umask (as the creation
/// of a new file cuts them), whatever the runtime module's own mode.
inline constexpr unsigned kExecutableMode = 0777;
/// The output file of the modes without a runtime module: read and write.
inline constexpr unsigned kPlainOutputMode = 0666;

// }====

/// The linker's one pass over a .coc file, with its console reports.
class Linker {
 public:
  explicit Linker(Console& console) : console_(console) {}

  /// Links the .coc file named by the command tail (asked for when the tail
  /// is blank; `typed` is the tail as typed, see resolve_name); returns the
  /// exit status: 0 after "Back to OS..." on success, kExitFailure after
  /// every failure report. A failure outside every trap (and a VX_TARGET
  /// that names no target) is thrown on to the caller.
  int run(std::string_view tail, std::string_view typed = {});

 private:
  void color(int fg) { console_.set_color(fg, 0); }
  void banner();
  bool ask_coc_name();
  bool read_runtime_module_name();
  void check_runtime_module();
  void prove_runtime_module();
  int link_from_program_type();
  void copy_runtime_module();
  void write_output(LinkMode mode);

  int fatal_report(std::string_view what, std::string_view why);
  int header_failure_report();
  int write_failure_report(const OutputFailure& failure);
  int coc_file_trap();
  bool runtime_module_trap();
  int recheck_trap();

  Console& console_;
  TextInput coc_;       // channel 1: the .coc file
  // Channel 2: the executable or output file, written beside its name and
  // put in place only when complete, so that a failed link leaves the old
  // file as it was.
  TextOutput output_;
  std::string coc_name_;
  std::string typed_;  // the command tail as typed
  std::string runtime_module_;
  std::string module_path_;  // the file the runtime module name stands for, proved
  FileStamp module_stamp_;   // and which file it was then
  std::string program_type_;
  std::string executable_;
  std::string target_;  // the system the executable is made for (VX_TARGET)
};

}  // namespace vx
