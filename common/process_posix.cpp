// Processes on POSIX: the command interpreter, started programs (posix_spawn,
// as system() would wait for them), the arguments and the environment as
// they are. The program's own path and file are in process_linux.cpp.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/environment.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/terminal.h"
#include "core/failure.h"

extern char** environ;

namespace vx {

namespace {

// The child's wait status; -1 when it cannot be had.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Starts a program as system() would: the caller ignores SIGINT and SIGQUIT
// while it waits, the child gets them back at their defaults. Returns the
// wait status.
int spawn_and_wait(const std::string& program, const std::vector<std::string>& args,
                   bool search_path) {
  std::fflush(stdout);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = search_path ? ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ)
                       : ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  int status = rc == 0 ? wait_for(pid) : -1;
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (rc != 0) throw Failure("start " + program, std::strerror(rc));
  return status;
}

}  // namespace

void utf8_arguments(int& /*argc*/, char**& /*argv*/) {}

const char* environment(const char* name) { return std::getenv(name); }

void set_environment(const char* name, const char* value) { ::setenv(name, value, 1); }

void shell_run(const std::string& command) {
  const char* comspec = environment("COMSPEC");
  std::string shell = comspec && *comspec ? comspec : "/bin/sh";
  const int status = spawn_and_wait(shell, {"-c", command}, true);
  // Ctrl-C or Ctrl-\ reached the command and ended it: the user meant the
  // whole program, which ends as if it had got the signal itself (as sh
  // does). The terminal echoed the key where the command left the cursor.
  if (status != -1 && WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT))
    terminal::end_as_interrupted(WTERMSIG(status), true);
}

int start_program(const std::string& program, const std::vector<std::string>& args) {
  const int status = spawn_and_wait(program, args, program.find('/') == std::string::npos);
  if (status != -1 && WIFEXITED(status)) return WEXITSTATUS(status);
  if (status != -1 && WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool interrupt_status(int status) {
  return status == 128 + SIGINT || status == 128 + SIGQUIT;
}

}  // namespace vx
