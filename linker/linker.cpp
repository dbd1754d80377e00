// vxlk: the main sequence with its traps and reports, the header fields, the
// executable name, and the runtime module's file.
#include "linker/linker.h"

#include "core/module_seal.h"

#include "common/environment.h"
#include "common/host_files.h"
#include "common/paths.h"
#include "common/program.h"
#include "common/text_files.h"
#include "core/failure.h"
#include "core/field_scanner.h"
#include "core/text.h"

namespace vx {

namespace {

// The linker's console texts, byte for byte ("\xB8" is the sign behind the
// product name in code page 850).
constexpr std::string_view kTitle =
    "Quessa Tessor" "\xB8" " Version 1.2 - The Powerful Executable Linker";
constexpr std::string_view kMakerLine =
    "Joins object code with the runtime module. Written by the Vorlix PL developers.";
constexpr std::string_view kNoticeLine1 = "This linker is part of the Vorlix PL tool chain.";
constexpr std::string_view kNoticeLine2 = "It may be copied and shared freely.";
constexpr std::string_view kCocPrompt = "Compiled Object Code to link   [COC] >";
constexpr std::string_view kRuntimePrompt = "Please enter right filname: ";
// What a copy command prints for one file; the next line is printed over it.
constexpr std::string_view kCopyReport = "        1 file(s) copied.";
constexpr std::string_view kCodeArrayHead = "MZ\x14\x14";

constexpr std::string_view kPlainProgramType = "com";

}  // namespace

// ---- pure pieces ----

std::optional<std::string> header_field(std::string_view line, std::size_t key_length) {
  std::string_view text = line.size() > key_length ? line.substr(key_length) : std::string_view();
  int position = 1;
  bool failed = false;
  std::string field = scan_field_limited(text, position, '#', failed);
  if (failed) return std::nullopt;
  return field;
}

std::string executable_name(std::string_view coc_name, std::string_view program_type) {
  if (coc_name.size() < 3)
    throw Failure("form executable name " + std::string(coc_name),
                  "the name has fewer than three characters");
  std::string name(coc_name.substr(0, coc_name.size() - 3));
  name += program_type;
  return name;
}

LinkMode link_mode(std::string_view runtime_module, std::string_view program_type) {
  if (runtime_module != kNoRuntimeModule) return LinkMode::kRuntime;
  return program_type == kPlainProgramType ? LinkMode::kPlain : LinkMode::kCodeArray;
}

// ---- runtime module file ----

std::optional<std::string> link_target(const char* setting) {
  if (!setting || !*setting) return std::string(host::host_system());
  const std::string target = to_lower_ascii(setting);
  for (std::string_view known : kTargets)
    if (target == known) return target;
  return std::nullopt;
}

std::string runtime_module_folder(std::string_view target) {
  // The folder above vxlk's own (bin/), written out rather than as "..", so
  // that reports show a plain path.
  const std::string directory = program_directory();
  const std::size_t separator = last_separator(directory);
  std::string folder = separator == std::string::npos ? std::string(".") : directory.substr(0, separator);
  folder = join_path(join_path(folder, "lib"), "vorlix");
  if (target != host::host_system()) folder = join_path(folder, target);
  return folder;
}

std::string find_runtime_module(const std::string& name, std::string_view target) {
  if (has_directory_part(name)) return name;
  if (name.empty() || entry_exists(resolve_name(name))) return name;
  // The host's module stands beside vxlk in the build folder; another
  // target's only in its own folder.
  std::vector<std::string> folders;
  if (target == host::host_system()) folders.push_back(program_directory());
  folders.push_back(runtime_module_folder(target));
  for (const std::string& folder : folders) {
    std::string candidate = resolve_name(join_path(folder, name));
    if (entry_exists(candidate)) return candidate;
  }
  return name;
}

// ---- the main sequence ----
//
// A colour change is always set_color(fg, 0). The traps are the catch blocks
// of the stretches they cover; a trap stays armed until the next is armed.

int Linker::run(std::string_view tail, std::string_view typed) {
  const char* setting = environment("VX_TARGET");
  const std::optional<std::string> target = link_target(setting);
  if (!target)
    throw Failure("VX_TARGET " + std::string(setting), "no such target (linux, windows)");
  target_ = *target;
  // The banner and the COC name: no trap armed.
  banner();
  color(7);
  coc_name_ = file_name_from_tail(tail);
  typed_ = typed;
  if (!ask_coc_name()) return coc_file_trap();  // end of input at the prompt
  color(7);
  console_.print_text("Checking...");

  // COC-file trap: armed from opening the COC file up to the runtime check;
  // to the end when no runtime module is needed. A failure of the output
  // file itself gets a report that names its cause instead (a full disk is
  // no missing file), under this trap and the next.
  try {
    coc_.open(coc_name_, typed_);
    console_.keep_from_screen_file(coc_.path());
    color(2);
    console_.print_line("Found");
    color(7);
    if (!read_runtime_module_name()) return header_failure_report();
    if (runtime_module_ == kNoRuntimeModule) {
      console_.print_line("No runtime lib needed by that COC.");
      console_.print_text("Striking lib file test...");
      color(2);
      console_.print_line("Ok");
      color(7);
      return link_from_program_type();
    }
  } catch (const OutputFailure& failure) {
    return write_failure_report(failure);
  } catch (const Failure& failure) {
    if (!out_of_descriptors(failure) && !coc_.is_open())
      report_cannot_open("vxlk", typed_.empty() ? coc_name_ : typed_, failure.reason());
    output_.abandon();
    const int status = coc_file_trap();
    if (out_of_descriptors(failure)) {
      console_.flush();
      report_unhandled("vxlk", failure);
    }
    return status;
  }

  // Runtime-module trap: armed from the runtime check to the end. It answers
  // one failure: it asks for another name and proves it under the re-check
  // trap, then the sequence goes on at the runtime check with no trap armed.
  bool module_found = false;
  try {
    check_runtime_module();
    module_found = true;
    return link_from_program_type();
  } catch (const OutputFailure& failure) {
    return write_failure_report(failure);
  } catch (const Failure& failure) {
    // A module that cannot be opened is named here; the refusal of an
    // unsealed one named itself already.
    if (!out_of_descriptors(failure) && !module_found && !failure.operation().starts_with("runtime module "))
      report_cannot_open("vxlk", runtime_module_, failure.reason());
    output_.abandon();  // no half-made executable waits beside the name during the prompt
    if (out_of_descriptors(failure)) {
      console_.flush();
      report_unhandled("vxlk", failure);
    }
    if (!runtime_module_trap()) return kExitFailure;
  }
  // No trap from here on: a failure reaches the diagnostic of run_program.
  // The COC file reads on from where the failure left it.
  check_runtime_module();
  return link_from_program_type();
}

// The title, the maker's line and the ownership notice.
void Linker::banner() {
  color(15);
  console_.print_line(kTitle);
  color(7);
  console_.print_line(kMakerLine);
  color(8);
  console_.print_line(kNoticeLine1);
  console_.print_line(kNoticeLine2);
  console_.print_line();
}

// The prompt: a name from the command line stands where a typed one would;
// else the prompt repeats while the answer is empty, in colour 14 from the
// second round on. False when the input ended with the answer still empty.
bool Linker::ask_coc_name() {
  console_.print_text(kCocPrompt);
  color(14);
  if (!coc_name_.empty()) {
    console_.print_line(coc_name_);
    return true;
  }
  for (;;) {
    coc_name_ = console_.read_line("", false);
    if (!coc_name_.empty()) return true;
    if (console_.input_ended()) return false;
    console_.print_text(kCocPrompt);
    color(14);
  }
}

// Header line 4 names the runtime module. False for a damaged line.
bool Linker::read_runtime_module_name() {
  std::string line;
  for (int i = 0; i < 4; ++i) line = coc_.read_line();
  std::optional<std::string> field = header_field(line, kRuntimeModuleKeyLength);
  if (!field) return false;
  runtime_module_ = *field;
  return true;
}

// The runtime check: the module can be opened (channel 10, closed at once),
// and is a plain file (a device would never end, a FIFO never begin)...
void Linker::check_runtime_module() {
  prove_runtime_module();
  console_.print_text("COC needs runtime...");
  color(2);
  console_.print_line("Yes");
  color(7);
  console_.print_text("Runtime library: ");
  color(2);
  console_.print_line("Found!");
  color(7);
}

// ... and a runtime module of this tool chain: it carries the seal that the
// build gives every module. A .coc file names its module, and .coc files are
// passed around: what its header names must not choose which file is copied
// into a program. Anything else is refused as a module that cannot be
// opened, with one line on stderr that names the file. The copy takes the
// file proved here, unchanged (module_stamp_).
void Linker::prove_runtime_module() {
  module_path_ = find_runtime_module(runtime_module_, target_);
  SealCheck seal;
  read_plain_file(module_path_, [&seal](std::string_view bytes) { seal.feed(bytes); }, module_stamp_);
  if (seal.sealed()) return;
  const Failure refused("runtime module " + module_path_,
                        "no runtime module of the Vorlix PL tool chain (it carries no seal): not copied");
  console_.flush();
  report_unhandled("vxlk", refused);
  throw refused;
}

// From header line 6 to the end: the program type, the executable name, the
// copy of the runtime module, the output. Returns the exit status.
int Linker::link_from_program_type() {
  std::string line;
  for (int i = 0; i < 2; ++i) line = coc_.read_line();
  std::optional<std::string> field = header_field(line, kProgramTypeKeyLength);
  if (!field) return header_failure_report();
  program_type_ = to_lower_ascii(*field);
  const LinkMode mode = link_mode(runtime_module_, program_type_);

  console_.print_text("Creating executable: ");
  executable_ = executable_name(coc_name_, program_type_);
  color(14);
  console_.print_line(executable_);
  pacing_wait(console_, 2);
  if (mode == LinkMode::kRuntime) {
    copy_runtime_module();
    console_.locate(console_.cursor_row() - 1, 1);
  }
  color(7);
  console_.print_text("Linking process: ");
  color(2);
  console_.print_line("Is running now!!");
  color(7);

  write_output(mode);
  output_.close();  // the new file takes the executable's name
  coc_.close();
  color(2);
  console_.print_line("Ready!");
  pacing_wait(console_, 1);

  color(7);
  console_.print_text("Linking process: ");
  color(2);
  console_.print_line("Ready");
  color(7);
  console_.print_text(coc_name_);
  console_.print_text(" was linked to executable...");
  pacing_wait(console_, 1);
  color(2);
  console_.print_line("Sucessfull!");
  color(7);
  console_.print_line("Back to OS...");
  return 0;
}

// The linker copies the module itself, into the new executable beside its
// name, and prints the one line a copy command would, which the caller then
// has printed over. A failed copy is a failing operation: appending to a
// missing or stale file would make a program without (or with the wrong)
// runtime module. The executable's mode is all bits less the umask.
void Linker::copy_runtime_module() {
  output_.open_replacing(executable_, kExecutableMode, false);
  output_.append_file(module_path_, &module_stamp_);
  console_.print_line(kCopyReport);
}

// The output by mode. The code section is copied as lines: each is written
// back with CR LF, so a last line without a line end gains one. Without a
// runtime module the output is "opened for appending": the new file begins
// with the old one's bytes.
void Linker::write_output(LinkMode mode) {
  if (mode == LinkMode::kCodeArray) console_.print_text("(Must create a code array...)");
  if (mode != LinkMode::kRuntime) output_.open_replacing(executable_, kPlainOutputMode, true);
  console_.print_text("Running...");
  if (mode == LinkMode::kCodeArray) {
    // Unfinished mode: the rest of the file is read, not written.
    while (!coc_.at_end()) coc_.read_line_view();
    output_.write_text(kCodeArrayHead);
    return;
  }
  for (std::string_view line; coc_.next_line(line);) output_.write_line(line);
}

// ---- reports ----

// "FATAL ERROR: ", what failed and why (on a line of its own, under it),
// then the failed link's end.
int Linker::fatal_report(std::string_view what, std::string_view why) {
  color(4);
  console_.print_text("FATAL ERROR: ");
  color(7);
  console_.print_line(what);
  console_.print_line("              " + std::string(why));
  console_.print_line();
  console_.print_text("Linking process: ");
  color(4);
  console_.print_line("Failed!");
  color(7);
  console_.print_line("Back to OS...");
  return kExitFailure;
}

int Linker::header_failure_report() {
  return fatal_report("The .COC file wasn't created by a Quessa Compiler,", "or it's damaged!");
}

// A failure of the output file: its name and the cause; the old file of
// that name is as it was (the new one is written beside it).
int Linker::write_failure_report(const OutputFailure& failure) {
  output_.abandon();
  return fatal_report("Cannot write " + executable_ + ":", failure.reason());
}

int Linker::coc_file_trap() {
  color(4);
  console_.print_line("Not found!");
  color(7);
  console_.print_line("You must enter a available file.");
  console_.print_line();
  console_.print_line("Usage:    vxlk <compiled object code>");
  console_.print_line("Example:  vxlk example.coc");
  return kExitFailure;
}

// The runtime-module trap's report, the prompt for another name and the
// re-check. True when the new name was found and the sequence goes on at the
// runtime check; false when the program ended here (re-check trap's lines).
bool Linker::runtime_module_trap() {
  color(7);
  console_.print_text("Runtime library file not found: ");
  color(4);
  console_.print_line(runtime_module_);
  do {
    color(7);
    runtime_module_ = console_.read_line(kRuntimePrompt, true);
    if (runtime_module_.empty() && console_.input_ended()) {
      recheck_trap();
      return false;
    }
  } while (runtime_module_.empty());
  console_.print_line("Runtime library was ");

  // Re-check trap: armed while the new name is proved.
  try {
    prove_runtime_module();
    color(2);
    console_.print_line("Found!");
    color(7);
  } catch (const Failure&) {
    recheck_trap();
    return false;
  }
  return true;
}

int Linker::recheck_trap() {
  color(4);
  console_.print_line("not found.");
  color(7);
  console_.print_text("Linking process: ");
  color(4);
  console_.print_line("Failed!");
  color(7);
  console_.print_line("Back to OS...");
  return kExitFailure;
}

}  // namespace vx
