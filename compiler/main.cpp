// vxc: the compiler.
#include "checker/check_command.h"
#include "common/environment.h"
#include "common/program.h"
#include "compiler/compiler_driver.h"
#include "core/program_info.h"
#include "core/text.h"

int main(int argc, char** argv) {
  vx::utf8_arguments(argc, argv);
  // A status from this call or the next ends the program before a Compiler exists.
  if (auto status = vx::answer_help_or_version("vxc", argc, argv, vx::host_help_option())) return *status;
  if (auto status = vx::answer_check_or_explain("vxc", argc, argv)) return *status;
  // A Failure that run() does not catch, such as an output file that cannot be created, reaches
  // run_program.
  return vx::run_program("vxc", [&](vx::Console& console) {
    vx::Compiler compiler(console);
    return compiler.run(vx::command_tail(argc, argv), vx::typed_tail(argc, argv));
  });
}
