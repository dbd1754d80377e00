// bat2vx: the batch converter.
#include "common/environment.h"
#include "common/program.h"
#include "converter/converter.h"
#include "core/program_info.h"
#include "core/text.h"

// Arguments pass through utf8_arguments before anything reads them; a help or version request
// returns its status before run_program starts, otherwise run_converter's result goes through
// run_program.
int main(int argc, char** argv) {
  vx::utf8_arguments(argc, argv);
  if (auto status = vx::answer_help_or_version("bat2vx", argc, argv, vx::host_help_option())) return *status;
  return vx::run_program("bat2vx", [&](vx::Console& console) {
    return vx::run_converter(console, vx::command_tail(argc, argv), vx::typed_tail(argc, argv));
  });
}
