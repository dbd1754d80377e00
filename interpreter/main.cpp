// vxi: the script interpreter.
#include <cstdio>

#include "checker/check_command.h"
#include "common/environment.h"
#include "common/program.h"
#include "core/program_info.h"
#include "core/text.h"
#include "interpreter/interpreter.h"

// Requests for help, version, check or explain are answered first and end the program with their
// own status; otherwise the script runs on a console.
int main(int argc, char** argv) {
  vx::utf8_arguments(argc, argv);
  if (auto status = vx::answer_help_or_version("vxi", argc, argv, vx::host_help_option())) return *status;
  if (auto status = vx::answer_check_or_explain("vxi", argc, argv)) return *status;
  return vx::run_program("vxi", [&](vx::Console& console) {
    vx::Interpreter interpreter(console);
    // Set before run, since the stream starts as nullptr and a failure would then be named
    // nowhere.
    interpreter.set_diagnostics(stderr);
    return interpreter.run(vx::command_tail(argc, argv), vx::typed_tail(argc, argv));
  });
}
