// The POSIX host's files and processes: case-blind names over a
// case-sensitive file system, write failures, stamps and links, the shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/files.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/scratch_folder_test.h"
#include "common/text_files.h"
#include "core/failure.h"

namespace vx {

namespace {

// On Linux each write to /dev/full fails with ENOSPC. The line itself is expected to pass and the
// error to surface in close().
TEST_F(ScratchFolder, WriteFailuresAreReported) {
  TextOutput full;
  full.open_append("/dev/full");
  full.write_line("x");
  EXPECT_THROW(full.close(), Failure);
  if (::geteuid() != 0) {  // root writes into read-only folders anyway
    ::chmod(dir_.c_str(), 0555);
    TextOutput out;
    EXPECT_THROW(out.open_append(dir_ + "/new.txt"), Failure);
    ::chmod(dir_.c_str(), 0755);
  }
}

// Each part of the path is matched on its own, folders as well as the file, and the text and
// deletion calls must reach the same entry as resolve_name.
TEST_F(ScratchFolder, NamesAreFoundCaseBlind) {
  ::mkdir((dir_ + "/Sub").c_str(), 0755);
  write("Sub/Hello.VX", "x");
  EXPECT_EQ(resolve_name(dir_ + "/SUB/HELLO.VX"), dir_ + "/Sub/Hello.VX");
  EXPECT_EQ(resolve_name(dir_ + "/sub/hello.vx"), dir_ + "/Sub/Hello.VX");
  // The folder would match "Sub", but the unmatched file name brings back the whole path as given.
  EXPECT_EQ(resolve_name(dir_ + "/sub/other.vx"), dir_ + "/sub/other.vx");  // nothing matches
  // For a creation only the folder is corrected; NEW.COC keeps its case.
  EXPECT_EQ(resolve_name(dir_ + "/sub/NEW.COC", true), dir_ + "/Sub/NEW.COC");
  TextInput input;
  input.open(dir_ + "/SUB/hello.vx");
  EXPECT_EQ(input.read_line(), "x");
  delete_file(dir_ + "/sub/HELLO.vx");
  EXPECT_NE(::access((dir_ + "/Sub/Hello.VX").c_str(), F_OK), 0);
}

// The asked spelling "b.Vx" equals neither file, so the search has to choose; capitals come before
// small letters in byte order.
TEST_F(ScratchFolder, SeveralMatchesTakeTheFirstInByteOrder) {
  write("b.vx", "lower");
  write("B.VX", "upper");
  EXPECT_EQ(resolve_name(dir_ + "/b.Vx"), dir_ + "/B.VX");
}

// The typed path serves twice, once for the folder and once for the file. The asked spellings
// match no entry exactly, as an exact match would end the search before the typed one counts.
TEST_F(ScratchFolder, OfSeveralMatchesTheTypedSpellingWins) {
  ::mkdir((dir_ + "/Sub").c_str(), 0755);
  ::mkdir((dir_ + "/SUB").c_str(), 0755);
  write("Sub/b.vx", "lower");
  write("Sub/B.VX", "upper");
  write("SUB/b.vx", "other folder");
  // The interpreter opens the raised command tail; the typed tail decides.
  EXPECT_EQ(resolve_name(dir_ + "/sub/B.Vx", false, "Sub/b.vx"), dir_ + "/Sub/b.vx");
  EXPECT_EQ(resolve_name(dir_ + "/sub/b.VX", false, "Sub/B.VX"), dir_ + "/Sub/B.VX");
  // With nothing typed, "SUB" sorts before "Sub", and that folder holds only b.vx.
  EXPECT_EQ(resolve_name(dir_ + "/sub/b.VX"), dir_ + "/SUB/b.vx");  // first in byte order
  // The typed path settles the folder here, while the name of the new file stays as asked.
  EXPECT_EQ(resolve_name(dir_ + "/sub/new.coc", true, "Sub/b.vx"), dir_ + "/Sub/new.coc");
  TextInput input;
  input.open(dir_ + "/sub/b.VX", "Sub/B.VX");
  EXPECT_EQ(input.read_line(), "upper");
  TextOutput output;
  output.open_output(dir_ + "/sub/NEW.TXT", "Sub/b.vx");
  output.close();
  EXPECT_EQ(::access((dir_ + "/Sub/NEW.TXT").c_str(), F_OK), 0);
  delete_file(dir_ + "/sub/B.vX", "Sub/b.vx");
  EXPECT_NE(::access((dir_ + "/Sub/b.vx").c_str(), F_OK), 0);
  // The sibling that differs only in case must survive the deletion.
  EXPECT_EQ(::access((dir_ + "/Sub/B.VX").c_str(), F_OK), 0);
}

TEST_F(ScratchFolder, StampsTellChangedFiles) {
  write("a.vx", "one");
  FileStamp before, after;
  ASSERT_TRUE(file_stamp(dir_ + "/a.vx", before));
  ASSERT_TRUE(file_stamp(dir_ + "/a.vx", after));
  EXPECT_EQ(before, after);
  // The text grows from 3 to 12 characters, so the stamps differ even when both writes fall into
  // one step of the file system's clock.
  write("a.vx", "two and more");  // another size
  ASSERT_TRUE(file_stamp(dir_ + "/a.vx", after));
  EXPECT_NE(before, after);
  write("b.vx", "one");
  ASSERT_TRUE(file_stamp(dir_ + "/b.vx", after));
  EXPECT_NE(before.inode, after.inode);
  EXPECT_FALSE(file_stamp(dir_ + "/missing.vx", after));
  EXPECT_FALSE(entry_exists(dir_ + "/missing.vx"));
  ::symlink("nowhere", (dir_ + "/dangling").c_str());
  // The link's target does not exist; the entry counts all the same.
  EXPECT_TRUE(entry_exists(dir_ + "/dangling"));
}

// The marker file proves that a shell ran the line, since the redirection is the shell's work.
// COMSPEC is cleared first so that the caller's environment cannot change the outcome.
TEST(Shell, RunsThroughTheCommandInterpreter) {
  char pattern[] = "/tmp/vx_shell_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::string marker = std::string(pattern) + "/ran";
  ::unsetenv("COMSPEC");
  shell_run("echo ok > '" + marker + "'");
  EXPECT_EQ(::access(marker.c_str(), F_OK), 0);
  ::setenv("COMSPEC", "/nonexistent/shell", 1);
  // The same kind of call now fails, which shows that COMSPEC chooses the shell.
  EXPECT_THROW(shell_run("true"), Failure);
  ::unsetenv("COMSPEC");
  // A program that ran and ended with a non-zero status gives that status back; only one that
  // cannot be started throws.
  EXPECT_EQ(start_program("sh", {"-c", "exit 3"}), 3);
  EXPECT_THROW(start_program("/nonexistent/program", {}), Failure);
  std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

}  // namespace
}  // namespace vx
