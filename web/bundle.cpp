// The page's bundle: vxi, vxc and vxlk in one WebAssembly module, each
// program its own main (renamed by the build). The page's worker creates the
// module (compiled once by the page) for every run and calls vx_web_run once.
#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/web_host.h"
#include "core/failure.h"

int vx_main_vxi(int argc, char** argv);
int vx_main_vxc(int argc, char** argv);
int vx_main_vxlk(int argc, char** argv);

namespace {

// Each program is also a file in the programs' folder, as on a disk: vxc
// finds its linker beside its own file.
void add(const char* name, vx::web::ProgramMain main) {
  vx::web::add_program(name, main);
  const std::string path = std::string(vx::web::kProgramFolder) + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0755);
  if (fd >= 0) ::close(fd);
}

}  // namespace

/// Runs `program` ("vxi", "vxc" or "vxlk") with `arguments`, one to a line
/// (the page's file names hold no line end); its exit status (127 when the
/// bundle has no such program).
extern "C" EMSCRIPTEN_KEEPALIVE int vx_web_run(const char* program, const char* arguments) {
  ::mkdir("/usr", 0755);
  ::mkdir(vx::web::kProgramFolder, 0755);
  add("vxi", vx_main_vxi);
  add("vxc", vx_main_vxc);
  add("vxlk", vx_main_vxlk);
  std::vector<std::string> args;
  for (std::string_view rest = arguments; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    args.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  try {
    return vx::web::run_program(program, args);
  } catch (const vx::Failure& failure) {
    vx::report_unhandled("vorlix", failure);
    return 127;
  }
}
