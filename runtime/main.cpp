// vxrun10: the runtime module, the program at the front of every linked
// executable. Its diagnostics name the executable as it was started.
#include <cstring>

#include "common/program.h"
#include "common/program_info.h"
#include "common/shell_files.h"
#include "runtime/runtime.h"

int main(int argc, char** argv) {
  const char* name = argc > 0 && argv[0][0] ? argv[0] : "vxrun10";
  if (const char* slash = std::strrchr(name, '/')) name = slash + 1;
  if (!vx::code_appended()) return vx::report_runtime_module_alone(name);
  return vx::run_program(name, [&](vx::Console& console) {
    vx::Runtime runtime(console);
    return runtime.run(vx::command_tail(argc, argv));
  });
}
