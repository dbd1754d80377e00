// Output files on POSIX: permission modes under the umask, links and files
// with several names under an output's name, FIFOs and devices as sources,
// an old output in a read-only folder. (What every host shares is in
// output_files_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/files.h"
#include "common/output_files_test.h"
#include "common/text_files.h"
#include "core/failure.h"

namespace vx {
namespace {

class PosixOutputFiles : public OutputFiles {
 protected:
  std::string write_mode(const std::string& name, const std::string& bytes, mode_t mode) {
    const std::string file = write(name, bytes);
    ::chmod(file.c_str(), mode);
    return file;
  }
  mode_t mode_of(const std::string& name) {
    struct stat st;
    return ::stat(path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    OutputFiles::TearDown();
  }
};

mode_t umask_now() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST_F(PosixOutputFiles, TheReplacementsModeIsItsOwnLessTheUmaskAndAFailureKeepsTheOld) {
  write_mode("prog.exe", "old program", 0700);
  write_mode("module.lib", "module ", 0644);
  TextOutput out;
  out.open_replacing(path("prog.exe"), 0777, false);
  out.append_file(path("module.lib"));
  out.close();
  EXPECT_EQ(read(path("prog.exe")), "module ");
  EXPECT_EQ(mode_of("prog.exe"), 0777 & ~umask_now());  // not the old file's, not the module's

  write_mode("old.exe", "old program", 0751);
  try {
    SmallDisk full(0);
    out.open_replacing(path("old.exe"), 0777, false);
    out.append_file(path("module.lib"));
    out.close();
    ADD_FAILURE() << "written to a full disk";
  } catch (const OutputFailure&) {
  }
  EXPECT_EQ(mode_of("old.exe"), 0751u);
}

TEST_F(PosixOutputFiles, AReplacementReplacesALinkAndKeepsOldModesOnlyOfAPlainFile) {
  write_mode("victim", "victim", 0600);
  ASSERT_EQ(::symlink("victim", path("link.com").c_str()), 0);
  write_mode("old.com", "old ", 0640);
  for (const char* name : {"link.com", "old.com", "new.com"}) {
    TextOutput out;
    out.open_replacing(path(name), 0666, true);
    out.write_text("code");
    out.close();
  }
  EXPECT_EQ(read(path("victim")), "victim");  // never read or written through the link
  EXPECT_EQ(mode_of("victim"), 0600u);
  EXPECT_EQ(read(path("link.com")), "code");
  EXPECT_EQ(read(path("old.com")), "old code");
  EXPECT_EQ(mode_of("old.com"), 0640u);  // what appending kept
  EXPECT_EQ(mode_of("new.com"), 0666 & ~umask_now());
  struct stat st;
  ASSERT_EQ(::lstat(path("link.com").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(PosixOutputFiles, AFifoOrADeviceIsNoPlainFile) {
  // A FIFO without writer, a device without end: refused at once.
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
  for (const std::string& source : {path("fifo"), std::string("/dev/zero")}) {
    SCOPED_TRACE(source);
    expect_refused_as_source(source);
  }
}

TEST_F(PosixOutputFiles, ANewOutputNeverFollowsWhatTookTheName) {
  write_mode("victim", "victim", 0600);
  // The name was free after the delete: a link that holds it now was
  // planted since (in a shared folder, say).
  ASSERT_EQ(::symlink("victim", path("link.coc").c_str()), 0);
  {
    TextOutput out;
    EXPECT_THROW(out.open_new(path("link.coc"), false), OutputFailure);
  }
  // The old file stays (it could not be deleted): a link, a file with
  // another name and a FIFO are refused.
  ASSERT_EQ(::link(path("victim").c_str(), path("second.coc").c_str()), 0);
  ASSERT_EQ(::mkfifo(path("fifo.coc").c_str(), 0644), 0);
  for (const char* name : {"link.coc", "second.coc", "fifo.coc"}) {
    SCOPED_TRACE(name);
    TextOutput out;
    EXPECT_THROW(out.open_new(path(name), true), OutputFailure);
  }
  EXPECT_EQ(read(path("victim")), "victim");
  EXPECT_EQ(mode_of("victim"), 0600u);
}

TEST_F(PosixOutputFiles, AnOldOutputInAReadOnlyFolderStays) {
  if (::geteuid() == 0) GTEST_SKIP() << "root deletes in read-only folders anyway";
  write("stays.coc", "old");
  ::chmod(dir_.c_str(), 0555);
  EXPECT_FALSE(delete_old_file(path("stays.coc")));
}

}  // namespace
}  // namespace vx
