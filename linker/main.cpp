// vxlk: the linker.
#include "common/environment.h"
#include "common/program.h"
#include "core/program_info.h"
#include "core/text.h"
#include "linker/linker.h"

// Turns the arguments into UTF-8 before anything reads them; a help or version request ends the
// program before a Linker is built.
int main(int argc, char** argv) {
  vx::utf8_arguments(argc, argv);
  if (auto status = vx::answer_help_or_version("vxlk", argc, argv, vx::host_help_option())) return *status;
  return vx::run_program("vxlk", [&](vx::Console& console) {
    vx::Linker linker(console);
    return linker.run(vx::command_tail(argc, argv), vx::typed_tail(argc, argv));
  });
}
