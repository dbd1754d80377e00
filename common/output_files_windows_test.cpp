// Output files on Windows: a replacement that cannot take the name while
// another program holds the old file (MoveFileExW refuses), and the null
// device as a source. (What every host shares, CREATE_NEW and the move over
// the name included, is in output_files_test.cpp.)
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/host_files.h"
#include "common/wide_text_windows.h"
#include "common/output_files_test.h"
#include "common/text_files.h"
#include "core/failure.h"

namespace vx {
namespace {

TEST_F(OutputFiles, AReplacementThatCannotTakeTheNameSaysWhyAndLeavesNoTemporaryFile) {
  // A program holds the old file open without allowing it to be replaced,
  // as a running executable is held.
  write("busy.exe", "running");
  HANDLE held = ::CreateFileW(std::filesystem::path(path("busy.exe")).wstring().c_str(), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TextOutput out;
  bool failed = false;
  try {
    out.open_replacing(path("busy.exe"), 0777, false);
    out.write_text("new");
    out.close();
  } catch (const OutputFailure& failure) {
    failed = true;
    EXPECT_EQ(failure.operation(), "close " + path("busy.exe"));
  }
  ::CloseHandle(held);
  EXPECT_TRUE(failed);
  EXPECT_EQ(read(path("busy.exe")), "running");
  EXPECT_EQ(entries(), (Names{"busy.exe"}));
}

TEST_F(OutputFiles, TheNullDeviceIsNoPlainFile) { expect_refused_as_source("NUL"); }

// A file that another program holds open, sharing nothing: every way of
// opening it fails in the words Windows users know, not "Permission denied".
TEST_F(OutputFiles, AFileHeldByAnotherProgramIsInUse) {
  write("held.txt", "kept");
  HANDLE held = ::CreateFileW(std::filesystem::path(path("held.txt")).wstring().c_str(),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const struct {
    const char* what;
    host::OpenFor how;
  } cases[] = {
      {"read", host::OpenFor::kRead},
      {"append", host::OpenFor::kAppend},
      {"replace", host::OpenFor::kReplace},
      {"write in place", host::OpenFor::kWriteExisting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errno = 0;
    EXPECT_LT(host::open_file(path("held.txt"), c.how), 0);
    EXPECT_EQ(errno_text(), host::kFileInUse);
  }
  TextInput input;
  try {
    input.open(path("held.txt"));
    ADD_FAILURE() << "opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.reason(), host::kFileInUse);
  }
  ::CloseHandle(held);
  EXPECT_EQ(read(path("held.txt")), "kept");
}

}  // namespace
}  // namespace vx
