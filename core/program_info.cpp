// The usage texts of the four commands and the answers to --help and
// --version (GNU conventions: on stdout, exit status 0).
#include "core/program_info.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/failure.h"

namespace vx {

namespace {

// Answers a command line that asks for nothing but help or the version, and words the message of a
// runtime module started without a program. answer_help_or_version finds the command's text in a
// constant table through usage_text and sends it to stdout in pieces. One check behind the last
// piece covers them all, as the stream remembers an earlier error. An empty result tells the
// caller to go on with its command line; a number is the exit status to end with, and nothing here
// ends the process itself.
struct ProgramUsage {
  std::string_view program;
  std::string_view usage;
};

// The lines behind "Usage:" of every command; the options and the pointer to
// the manual pages are added behind each.
constexpr std::array<ProgramUsage, 5> kUsages{{
    {"vxi",
     "Usage: vxi SCRIPT.vx\n"
     "   or: vxi --check [--format=json] SCRIPT.vx\n"
     "Runs a Vorlix PL script line by line on the 80x25 console.\n"
     "Everything behind vxi is the script's name (blanks included).\n"
     "--check only checks the script: its mistakes as FILE:LINE:COLUMN: lines.\n"},
    {"vxc",
     "Usage: vxc SCRIPT.vx\n"
     "   or: vxc --check [--format=json] SCRIPT.vx\n"
     "   or: vxc --explain VXnnnn\n"
     "Checks a Vorlix PL script, compiles it to SCRIPT.coc and starts the linker\n"
     "(vxlk) on it, which makes the stand-alone program SCRIPT.exe.\n"
     "--check only checks the script: its mistakes as FILE:LINE:COLUMN: lines;\n"
     "--explain says what a code means (all of them: man 7 vorlix-diagnostics).\n"},
    {"vxlk",
     "Usage: vxlk [FILE.coc]\n"
     "Joins a compiled object code file with the runtime module into a\n"
     "stand-alone program (FILE.exe). Without a name it asks for one.\n"},
    {"bat2vx",
     "Usage: bat2vx [--translate] BATCH.bat\n"
     "Turns a DOS batch file into a first Vorlix PL script BATCH.vx and opens it\n"
     "in $VISUAL, else $EDITOR, else edit. With --translate its variables, labels,\n"
     "if, for and call become statements of their own. An old BATCH.vx is kept\n"
     "as BATCH.vx~.\n"},
    {"vxls",
     "Usage: vxls [--stdio]\n"
     "The language server of Vorlix PL scripts for editors: speaks the Language\n"
     "Server Protocol on stdin and stdout (findings as you type, completion, hover,\n"
     "definition, references, rename, outline, folding). Editors start it.\n"},
}};

// Ends in "man " without a line end, because the program's name and the newline are written right
// behind it: for vxc the last line closes with "this command: man vxc". Text added here must go
// before that last sentence.
constexpr std::string_view kOptions =
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Settings: VX_SCREEN, VX_TRACE, VX_FAST, VX_LINKER, VX_TARGET, NO_COLOR, COMSPEC.\n"
    "The language and the settings: man 7 vorlix; this command: man ";

// Writes by length, so the view needs no closing NUL. The count fwrite returns is dropped: a short
// write sets the stream's error mark, which the caller reads after its last piece.
void write_stdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }


}  // namespace

std::string_view tool_chain_version() { return VX_VERSION; }

// The name must match exactly, letter case included. The view returned points into string literals
// and stays valid for the whole run.
std::string_view usage_text(std::string_view program) {
  for (const ProgramUsage& entry : kUsages)
    if (entry.program == program) return entry.usage;
  return {};
}

std::optional<int> answer_help_or_version(std::string_view program, int argc, char** argv,
                                          std::string_view host_help) {
  // argc counts the program's name too, so 2 means a single argument: "vxc --help a.vx" has 3 and
  // is left to the caller. The test also guards the reads of argv[1] below.
  if (argc != 2) return std::nullopt;
  // An empty host_help means the host has no spelling of its own. Without the empty() test an
  // empty argument would equal it and bring up the help.
  if (std::strcmp(argv[1], "--help") == 0 || (!host_help.empty() && argv[1] == host_help)) {
    write_stdout(usage_text(program));
    write_stdout(kOptions);
    write_stdout(program);
    write_stdout("\n");
  } else if (std::strcmp(argv[1], "--version") == 0) {
    write_stdout(program);
    write_stdout(" (Vorlix PL tool chain) ");
    write_stdout(tool_chain_version());
    write_stdout("\n");
  } else {
    return std::nullopt;
  }
  // Text that could not be written (a full disk, a closed descriptor) is a
  // failure as anywhere else: one line on stderr, and no success reported.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // The copy into a std::string supplies the closing NUL that a string_view does not promise.
    report_unhandled(std::string(program).c_str(), Failure("write standard output", errno_text()));
    return kExitFailure;
  }
  return 0;
}

// The name is printed with its length as precision, which printf takes as an int; hence the cast.
int report_runtime_module_alone(std::string_view name) {
  std::fprintf(stderr,
               "%.*s: the Vorlix PL runtime module, the front part of every compiled program; "
               "it runs no program by itself: make one with vxc SCRIPT.vx (or vxlk FILE.coc)\n",
               static_cast<int>(name.size()), name.data());
  return kExitFailure;
}

}  // namespace vx
