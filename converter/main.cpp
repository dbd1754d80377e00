// bat2vx: the batch converter.
#include "common/program.h"
#include "common/shell_files.h"
#include "converter/converter.h"

int main(int argc, char** argv) {
  return vx::run_program("bat2vx", [&](vx::Console& console) {
    return vx::run_converter(console, vx::command_tail(argc, argv), vx::typed_tail(argc, argv));
  });
}
