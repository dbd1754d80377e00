// What every program's start and end rely on, on Windows: missing standard
// handles get the null device, the running program opens its own file, and
// console output that cannot be written (a pipe without its reader) is
// reported once and ends the program. (What every host shares is in
// process_test.cpp.)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/console.h"
#include "common/files.h"
#include "common/host_files.h"
#include "common/paths.h"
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

}  // namespace
}  // namespace vx
