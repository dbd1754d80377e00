// Processes on POSIX: the command interpreter, started programs (vfork and
// exec, as system() would wait for them), the arguments and the environment as
// they are. The program's own path and file are in process_linux.cpp.
#include <fcntl.h>
#include <signal.h>
#include <pthread.h>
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
#include "common/terminal_posix.h"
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

// Starts a program as system() would: the caller lets SIGINT and SIGQUIT go
// while it waits, the child gets them at their defaults. Returns the wait
// status. The child is started with vfork and exec: it shares the caller's
// memory until exec, with every signal blocked until just before it; the
// exec itself sets this program's handlers back to their defaults, and a
// handler that runs in the child before that does what the default would
// (terminal_posix.cpp). So the child makes two system calls of its own, as
// a shell's would (the system's posix_spawn asks every one of some 120
// signals instead).
int spawn_and_wait(const std::string& program, const std::vector<std::string>& args,
                   bool search_path) {
  std::fflush(stdout);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  terminal::note_command_running(true);
  sigset_t all, old_mask;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old_mask);
  volatile int exec_error = 0;  // written by the child, which shares this memory until exec
  const pid_t pid = ::vfork();
  if (pid == 0) {
    terminal::interrupts_at_default();
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (search_path) ::execvp(program.c_str(), argv.data());  // POSIX: the caller's environment
    else ::execve(program.c_str(), argv.data(), environ);
    exec_error = errno;
    ::_exit(127);
  }
  const int start_error = pid < 0 ? errno : exec_error;
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  int status = -1;
  if (pid > 0) status = wait_for(pid);
  terminal::note_command_running(false);
  if (start_error != 0) throw Failure("start " + program, std::strerror(start_error));
  return status;
}

}  // namespace

void utf8_arguments(int& /*argc*/, char**& /*argv*/) {}

std::string_view host_help_option() { return {}; }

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
