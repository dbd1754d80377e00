// vxrun10: the runtime module, the program at the front of every linked
// executable. Its diagnostics name the executable as it was started.
#include <string>

#include "common/environment.h"
#include "common/paths.h"
#include "common/program.h"
#include "core/program_info.h"
#include "core/text.h"
#include "runtime/runtime.h"

int main(int argc, char** argv) {
  vx::utf8_arguments(argc, argv);
  const std::string name(argc > 0 && argv[0][0] ? vx::base_name(argv[0]) : "vxrun10");
  if (!vx::code_appended()) return vx::report_runtime_module_alone(name);
  return vx::run_program(name.c_str(), [&](vx::Console& console) {
    vx::Runtime runtime(console);
    return runtime.run(vx::command_tail(argc, argv));
  });
}
