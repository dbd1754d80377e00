// The unit tests' host on POSIX.
#include "common/test_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vx::test_host {

// Gives the tests descriptors, environment variables and scratch folders through POSIX calls. A
// null device, pipe or folder that cannot be made ends the process, so callers have no error to
// check. The null descriptor is opened once and shared by later calls, so closing it would break
// them.
int null_descriptor() {
  static const int fd = [] {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) std::abort();
    if (::isatty(STDIN_FILENO)) ::dup2(null, STDIN_FILENO);
    return null;
  }();
  return fd;
}

int pipe_holding(const std::string& bytes) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  // Nobody reads yet, so bytes beyond the pipe's capacity would block here for good.
  if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::close(fds[1]);
  return fds[0];
}

void close_descriptor(int fd) { ::close(fd); }
void set_environment(const char* name, const char* value) { ::setenv(name, value, 1); }
void unset_environment(const char* name) { ::unsetenv(name); }
int process_id() { return static_cast<int>(::getpid()); }

std::string make_scratch_folder(const std::string& prefix) {
  // mkdtemp replaces the six X in this string itself, which then holds the folder's name.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

const char* quiet_editor() { return "true"; }

}  // namespace vx::test_host
