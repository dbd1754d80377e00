// The unit tests' host on Windows.
#include "common/test_host.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

namespace vx::test_host {

// Gives the tests the same helpers through the Windows C runtime and system calls. The null device
// is opened once and its descriptor shared, so it must stay open; a failure there or in the pipe
// ends the process.
int null_descriptor() {
  static const int fd = [] {
    const int null = ::_open("NUL", _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (null < 0) std::abort();
    DWORD mode;
    // GetConsoleMode succeeds only on a console handle, so redirected input stays as it is.
    if (::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) ::_dup2(null, 0);
    return null;
  }();
  return fd;
}

int pipe_holding(const std::string& bytes) {
  int fds[2];
  // The size asked for exceeds the bytes, 14096 for 10000, so that the write can finish before
  // anyone reads. Binary mode keeps line ends untranslated.
  if (::_pipe(fds, static_cast<unsigned>(bytes.size() + 4096), _O_BINARY | _O_NOINHERIT) != 0)
    std::abort();
  if (::_write(fds[1], bytes.data(), static_cast<unsigned>(bytes.size())) != static_cast<int>(bytes.size()))
    std::abort();
  ::_close(fds[1]);
  return fds[0];
}

void close_descriptor(int fd) { ::_close(fd); }
void set_environment(const char* name, const char* value) { ::_putenv_s(name, value); }
// An empty value removes the variable on Windows.
void unset_environment(const char* name) { ::_putenv_s(name, ""); }
int process_id() { return static_cast<int>(::GetCurrentProcessId()); }

std::string make_scratch_folder(const std::string& prefix) {
  for (int attempt = 0;; ++attempt) {
    const auto folder = std::filesystem::temp_directory_path() /
                        (prefix + std::to_string(process_id()) + "_" + std::to_string(::GetTickCount()) +
                         "_" + std::to_string(attempt));
    // False means the folder already exists, so the next attempt number is tried; other errors
    // throw.
    if (std::filesystem::create_directory(folder)) return folder.string();
  }
}

const char* quiet_editor() { return "cmd /c rem"; }

}  // namespace vx::test_host
