// Processes on Linux, beside process_posix.cpp: the program's own path and
// file, through the kernel's link /proc/self/exe.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "common/host_files.h"
#include "common/paths.h"
#include "core/failure.h"

namespace vx {

// The link opened itself leads to the file the kernel started, even when
// its name holds another file by now (or none).
int host::open_program_file() { return ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC); }

std::string program_path() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) throw Failure("program_path", errno_text());
  path.resize(static_cast<std::size_t>(n));
  return path;
}

}  // namespace vx
