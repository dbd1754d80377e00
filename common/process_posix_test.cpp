// What every program's start and end rely on, on POSIX: closed standard
// descriptors get /dev/null, the running program opens its own file and not
// the name it had, and output that cannot be written (a full disk) is
// reported once and ends the program. (What every host shares is in
// process_test.cpp.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/console.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/scratch_folder_test.h"
#include "common/terminal.h"
#include "common/text_files.h"
#include "core/failure.h"

extern char** environ;

namespace vx {
namespace {

// Runs `child` in a forked process: its exit status, or -1.
template <typename Child>
int in_child(Child&& child) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(child());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool is_dev_null(int fd) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::stat("/dev/null", &b) == 0 && a.st_rdev == b.st_rdev &&
         S_ISCHR(a.st_mode);
}

TEST(StandardStreams, ClosedOnesGetDevNullAndAreNamed) {
  // Each row: which of 0-2 to close first; the child reports by its status.
  for (int closed_mask = 0; closed_mask < 8; ++closed_mask) {
    SCOPED_TRACE(closed_mask);
    const int status = in_child([closed_mask] {
      for (int fd = 0; fd < 3; ++fd)
        if (closed_mask & (1 << fd)) ::close(fd);
      const ClosedStandardStreams closed = reopen_closed_standard_streams();
      const bool flags[3] = {closed.input, closed.output, closed.error};
      for (int fd = 0; fd < 3; ++fd) {
        const bool was_closed = closed_mask & (1 << fd);
        if (flags[fd] != was_closed) return 1;
        if (was_closed && !is_dev_null(fd)) return 2;
      }
      // A file opened now gets a number of its own.
      const int fd = ::open("/dev/null", O_RDONLY);
      return fd > 2 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
  }
}

// The child's side of the next test: started from a copy of this test
// program, it replaces its own file by another under the same name, as an
// `mv` during start-up would, then opens its program file.
// A SHELL command starts with the signals as this program was given them:
// none blocked, SIGINT and SIGQUIT at their defaults (this program ignores
// them only while it waits, also when it was started with them ignored),
// the ones it caught at their defaults, one ignored at start still ignored.
TEST(ShellCommand, GetsTheSignalsAsTheProgramWasGiven) {
  const struct {
    const char* what;
    bool hangup_ignored, interrupts_ignored;  // at start
  } cases[] = {
      {"SIGHUP at its default", false, false},
      {"SIGHUP ignored at start", true, false},
      {"SIGINT and SIGQUIT ignored at start", false, true},
  };
  for (const auto& c : cases) {
    const bool hangup_ignored = c.hangup_ignored;
    SCOPED_TRACE(c.what);
    char name[] = "/tmp/vx_shell_signals_XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const int status = in_child([&] {
      if (hangup_ignored) ::signal(SIGHUP, SIG_IGN);
      if (c.interrupts_ignored) {
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGQUIT, SIG_IGN);
      }
      terminal::install_signal_handlers();
      shell_run(std::string("exec grep -E '^Sig(Blk|Ign)' /proc/self/status > ") + name);
      return 0;
    });
    EXPECT_EQ(status, 0);
    std::ifstream in(name);
    std::string label, hex;
    unsigned long long blocked = ~0ull, ignored = ~0ull;
    while (in >> label >> hex) {
      if (label == "SigBlk:") blocked = std::stoull(hex, nullptr, 16);
      if (label == "SigIgn:") ignored = std::stoull(hex, nullptr, 16);
    }
    ::unlink(name);
    const auto bit = [](int sig) { return 1ull << (sig - 1); };
    EXPECT_EQ(blocked, 0u);
    EXPECT_EQ((ignored & bit(SIGHUP)) != 0, hangup_ignored);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT}) EXPECT_EQ(ignored & bit(sig), 0u) << sig;
  }
}

// While a command runs, SIGINT and SIGQUIT that reach the program alone are
// let go (the command's end tells whether they ended it); SIGTERM ends the
// program as at any other time. The command sends the signal to its parent.
TEST(ShellCommand, TheProgramLetsInterruptsGoWhileItWaits) {
  const struct {
    const char* signal;
    int status;  // of the program
  } cases[] = {
      {"INT", 0},
      {"QUIT", 0},
      {"TERM", 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    const int status = in_child([&] {
      terminal::install_signal_handlers();
      shell_run(std::string("kill -") + c.signal + " $PPID");
      shell_run("true");  // and the next command as well
      return 0;
    });
    EXPECT_EQ(status, c.status);
  }
}

// A signal that reaches a child of the program before its exec (one just
// started) is taken as the exec'd program would take it, at its default:
// the child ends or stops by it, and nothing of the program's own end runs
// in it (its temporary file stays).
TEST(ShellCommand, ASignalInAChildBeforeItsExecIsTakenAtItsDefault) {
  for (const int sig : {SIGTERM, SIGINT, SIGTSTP}) {
    SCOPED_TRACE(sig);
    const int status = in_child([sig] {
      terminal::install_signal_handlers();
      char name[] = "/tmp/vx_child_signal_XXXXXX";
      const int fd = ::mkstemp(name);
      if (fd < 0) return 2;
      ::close(fd);
      terminal::note_temporary_file(name);
      const pid_t child = ::fork();
      if (child == 0) {
        // A group of its own, whose parent is outside it: a stop is not
        // dropped as in a group without one (a test run without a terminal).
        ::setpgid(0, 0);
        ::raise(sig);
        ::_exit(0);  // not reached
      }
      int child_status = 0;
      ::waitpid(child, &child_status, WUNTRACED);
      const bool by_default = sig == SIGTSTP ? WIFSTOPPED(child_status) && WSTOPSIG(child_status) == sig
                                             : WIFSIGNALED(child_status) && WTERMSIG(child_status) == sig;
      if (sig == SIGTSTP) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &child_status, 0);
      }
      const bool kept = ::access(name, F_OK) == 0;
      terminal::forget_temporary_file(name);
      ::unlink(name);
      return by_default && kept ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
  }
}

TEST(ProgramFile, ChildSide) {
  const char* replacement = std::getenv("VX_TEST_REPLACEMENT");
  if (!replacement) GTEST_SKIP() << "only run by OpensTheRunningFileNotTheNameItHad";
  ASSERT_EQ(::rename(replacement, program_path().c_str()), 0);
  TextInput own;
  own.open_program_file();
  EXPECT_EQ(own.path(), program_path());
  EXPECT_EQ(own.read_line().substr(0, 4), "\x7f" "ELF");  // this program, not the other file
}

TEST(ProgramFile, OpensTheRunningFileNotTheNameItHad) {
  char pattern[] = "/tmp/vx_own_file_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern, copy = dir + "/program", other = dir + "/other";
  ASSERT_EQ(std::system(("cp '" + program_path() + "' '" + copy + "'").c_str()), 0);
  std::ofstream(other) << "another program's code\r\n";
  std::string filter = "--gtest_filter=ProgramFile.ChildSide";
  char* argv[] = {const_cast<char*>(copy.c_str()), filter.data(), nullptr};
  ::setenv("VX_TEST_REPLACEMENT", other.c_str(), 1);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, copy.c_str(), nullptr, nullptr, argv, environ);
  ::unsetenv("VX_TEST_REPLACEMENT");
  ASSERT_EQ(rc, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

Console::Options plain_console(int out_fd, std::string screen_file = {}) {
  Console::Options options;
  options.out_fd = out_fd;
  options.screen_file = std::move(screen_file);
  options.real_time = false;
  return options;
}

TEST(ConsoleOutput, AFailedWriteEndsTheRunOnceAndDropsTheRest) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Console console(plain_console(full));
  console.print_line("lost");
  try {
    console.flush();
    FAIL() << "no failure";
  } catch (const OutputLost& lost) {
    EXPECT_EQ(lost.failure().operation(), "write standard output");
    EXPECT_EQ(lost.failure().reason(), "No space left on device");
  }
  console.print_line("dropped");
  EXPECT_THROW(console.flush(), OutputLost);
  EXPECT_NO_THROW(console.finish());
  ASSERT_EQ(console.write_failures().size(), 1u);
  ::close(full);
}

TEST(ConsoleOutput, AScreenFileThatCannotBeWrittenIsReported) {
  struct Case {
    std::string screen_file;
    std::string reason;
  };
  const Case cases[] = {
      {"/dev/full", "No space left on device"},
      {"/nonexistent/folder/screen", "No such file or directory"},
  };
  const int null_fd = ::open("/dev/null", O_WRONLY);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen_file);
    Console console(plain_console(null_fd, c.screen_file));
    console.print_line("shown");
    console.finish();
    const std::vector<Failure> failures = console.write_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].operation(), "write screen file " + c.screen_file);
    EXPECT_EQ(failures[0].reason(), c.reason);
  }
  ::close(null_fd);
}

// The entries of the folder that holds `path`, itself included.
long entries_beside(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

// A screen file that cannot be written leaves the old one as it was (it is
// written beside its name and renamed over it): no broken picture where a
// good one was.
TEST_F(ScratchFolder, AScreenFileThatFailsLeavesTheOldOne) {
  const std::string screen = write("screen.txt", "the good old screen\n");
  set_output_write_for_tests([](int, const char*, std::size_t size) -> long long {
    if (size > 100) {
      errno = ENOSPC;
      return -1;
    }
    return static_cast<long long>(size);
  });
  const int null_fd = ::open("/dev/null", O_WRONLY);
  Console console(plain_console(null_fd, screen));
  console.print_line("shown");
  console.finish();
  set_output_write_for_tests(nullptr);
  ::close(null_fd);
  const std::vector<Failure> failures = console.write_failures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].reason(), "No space left on device");
  EXPECT_EQ(read(screen), "the good old screen\n");
  EXPECT_EQ(entries_beside(screen), 1) << "a temporary file was left";
}

// An end through a signal removes the temporary file of an output that was
// to replace its name (the linker's executable, half copied): nothing is
// left beside the name, and the status tells the signal.
TEST_F(ScratchFolder, AnEndThroughASignalRemovesTheTemporaryFile) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal);
    const std::string name = write("old.exe", "the old program\n");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      terminal::install_signal_handlers();
      TextOutput output;
      output.open_replacing(name, 0777, false);
      output.write_text(std::string(1 << 20, 'x'));  // half of it written, say
      output.extend(1);
      ::raise(signal);
      _exit(0);  // not reached: the signal ends the program
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal);
    EXPECT_EQ(read(name), "the old program\n");
    EXPECT_EQ(entries_beside(name), 1) << "a temporary file was left";
  }
}

}  // namespace
}  // namespace vx
