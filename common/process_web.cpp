// Processes in the browser: no command interpreter, the programs of the
// page's bundle as the started programs, the environment the page gives.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "common/environment.h"
#include "common/host_files.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/terminal.h"
#include "common/web_host.h"
#include "core/failure.h"

// The browser's file system has no copy of its own: the copy of a file
// (files_linux.cpp) falls back to reading and writing, as on a kernel
// without the call.
extern "C" ssize_t copy_file_range(int, off_t*, int, off_t*, size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

namespace vx {

namespace {

// The bundle is one process for several programs: which programs it has and
// which one runs now are the host's, as the kernel's process table is.
std::map<std::string, web::ProgramMain>& bundle() {
  static std::map<std::string, web::ProgramMain> programs;
  return programs;
}
std::string g_running_program;

void write_out(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

void web::add_program(const std::string& name, ProgramMain main) {
  bundle()[std::string(kProgramFolder) + "/" + name] = main;
}

int web::run_program(const std::string& program, const std::vector<std::string>& args) {
  const std::string path =
      program.find('/') == std::string::npos ? std::string(kProgramFolder) + "/" + program : program;
  const auto found = bundle().find(path);
  if (found == bundle().end()) throw Failure("start " + program, "no such program in the browser");
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string caller = g_running_program;
  g_running_program = path;
  const int status = found->second(static_cast<int>(words.size()), argv.data());
  g_running_program = caller;
  return status;
}

void utf8_arguments(int& /*argc*/, char**& /*argv*/) {}

std::string_view host_help_option() { return {}; }

const char* environment(const char* name) { return std::getenv(name); }

void set_environment(const char* name, const char* value) { ::setenv(name, value, 1); }

// Where a command's output would go, one line says that there is none to run
// it; the script goes on.
void shell_run(const std::string& command) {
  write_out("No command interpreter in the browser: " + command +
            (terminal::stdout_is_terminal() ? "\r\n" : "\n"));
}

int start_program(const std::string& program, const std::vector<std::string>& args) {
  return web::run_program(program, args);
}

bool interrupt_status(int status) { return status == 128 + SIGINT || status == 128 + SIGQUIT; }

std::string program_path() { return g_running_program; }

// The bundle's programs have no files of their own: the name is all there is.
int host::open_program_file() { return host::open_file(program_path(), host::OpenFor::kRead); }

}  // namespace vx
