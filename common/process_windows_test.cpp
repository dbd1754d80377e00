// What every program's start and end rely on, on Windows: missing standard
// handles get the null device, the running program opens its own file, and
// console output that cannot be written (a pipe without its reader) is
// reported once and ends the program. (What every host shares is in
// process_test.cpp.)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/console.h"
#include "common/files.h"
#include "common/host_files.h"
#include "common/environment.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/scratch_folder_test.h"
#include "common/text_files.h"
#include "core/failure.h"

namespace vx {
namespace {

TEST(StandardStreams, AMissingOneGetsTheNullDeviceAndIsNamed) {
  // Standard error as a program started without it has it (kept aside and
  // given back after the test).
  const int saved = ::_dup(2);
  ASSERT_GE(saved, 0);
  HANDLE saved_handle = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, nullptr);
  const ClosedStandardStreams closed = reopen_closed_standard_streams();
  HANDLE now = ::GetStdHandle(STD_ERROR_HANDLE);
  const bool has_handle = now != nullptr && now != INVALID_HANDLE_VALUE;
  const bool is_null_device = has_handle && ::GetFileType(now) == FILE_TYPE_CHAR;
  ::_dup2(saved, 2);
  ::_close(saved);
  ::SetStdHandle(STD_ERROR_HANDLE, saved_handle);
  EXPECT_FALSE(closed.input);
  EXPECT_FALSE(closed.output);
  EXPECT_TRUE(closed.error);
  EXPECT_TRUE(is_null_device);
}

TEST(ProgramFile, IsTheRunningExecutable) {
  TextInput own;
  own.open_program_file();
  EXPECT_EQ(own.path(), program_path());
  EXPECT_EQ(own.read_line().substr(0, 2), "MZ");
}

TEST(ConsoleOutput, AFailedWriteEndsTheRunOnceAndDropsTheRest) {
  // A pipe whose reader went away: said as on POSIX.
  int fds[2];
  ASSERT_EQ(::_pipe(fds, 4096, _O_BINARY | _O_NOINHERIT), 0);
  ::_close(fds[0]);
  Console::Options options;
  options.out_fd = fds[1];
  options.real_time = false;
  Console console(options);
  console.print_line("lost");
  try {
    console.flush();
    FAIL() << "no failure";
  } catch (const OutputLost& lost) {
    EXPECT_EQ(lost.failure().operation(), "write standard output");
    EXPECT_EQ(lost.failure().reason(), std::strerror(EPIPE));
  }
  console.print_line("dropped");
  EXPECT_THROW(console.flush(), OutputLost);
  EXPECT_NO_THROW(console.finish());
  EXPECT_EQ(console.write_failures().size(), 1u);
  ::_close(fds[1]);
}

// A program name without an extension (an editor such as EDITOR=code, a
// batch file) is looked for with each extension of PATHEXT in turn; a batch
// file found so runs in the command interpreter, its argument one name,
// blanks and all. A name with a character the interpreter would read is
// refused rather than handed to it.
TEST_F(ScratchFolder, ProgramNamesTakeTheExtensionsOfPathext) {
  std::string folder = dir_;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const std::string got = folder + "\\got.txt";
  write("ed.cmd", "@echo %1>\"" + got + "\"\r\n");
  write("old.bat", "@echo old %1>\"" + got + "\"\r\n");
  const std::string saved_path = environment("PATH") ? environment("PATH") : "";
  const std::string saved_pathext = environment("PATHEXT") ? environment("PATHEXT") : "";
  set_environment("PATH", folder.c_str());
  const struct {
    const char* program;
    const char* pathext;
    const char* argument;
    const char* written;  // nullptr: not started
  } cases[] = {
      {"ed", ".COM;.EXE;.BAT;.CMD", "my file.vx", "\"my file.vx\""},
      {"old", ".COM;.EXE;.BAT;.CMD", "a&b.vx", "old \"a&b.vx\""},
      {"ed", ".com;.exe;.cmd", "x.vx", "\"x.vx\""},
      {"ed", ".COM;.EXE", "x.vx", nullptr},  // .CMD is no program's extension here
      {"ed", ".CMD", "50%.vx", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with PATHEXT=" + c.pathext + ", " + c.argument);
    std::filesystem::remove(got);
    set_environment("PATHEXT", c.pathext);
    if (!c.written) {
      EXPECT_THROW(start_program(c.program, {c.argument}), Failure);
      continue;
    }
    EXPECT_EQ(start_program(c.program, {c.argument}), 0);
    EXPECT_EQ(read(got), std::string(c.written) + "\r\n");
  }
  set_environment("PATH", saved_path.c_str());
  set_environment("PATHEXT", saved_pathext.c_str());
}

}  // namespace
}  // namespace vx
