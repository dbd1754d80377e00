// Output files that never lose or overwrite what they should not: the
// replacing output (written beside its name, put in place when complete),
// the output made anew after a delete, the copy of a plain file, and the
// check of a file that must be plain. A write hook stands in for a full disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/shell_files.h"

namespace vx {
namespace {

// A disk with `g_room` bytes left: then every write fails as on a full disk.
std::size_t g_room = 0;
long write_to_small_disk(int fd, const void* data, std::size_t size) {
  if (g_room == 0) {
    errno = ENOSPC;
    return -1;
  }
  const std::size_t n = std::min(size, g_room);
  g_room -= n;
  return ::write(fd, data, n);
}

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vx_output_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    set_output_write_for_tests(nullptr);
    ::chmod(dir_.c_str(), 0755);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    ::chmod(path(name).c_str(), mode);
    return path(name);
  }
  std::string read(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  mode_t mode_of(const std::string& name) {
    struct stat st;
    return ::stat(path(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // The folder's entries, temporary files included.
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    const std::string listing = dir_ + "/.listing";
    std::system(("ls -A '" + dir_ + "' > '" + listing + "'").c_str());
    std::ifstream in(listing);
    for (std::string name; std::getline(in, name);)
      if (name != ".listing") names.push_back(name);
    ::unlink(listing.c_str());
    return names;
  }
  std::string dir_;
};

using Names = std::vector<std::string>;

mode_t umask_now() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

TEST_F(OutputFiles, AReplacingOutputTakesTheNameOnlyWhenClosed) {
  write("prog.exe", "old program", 0700);
  write("module.lib", "module ");
  TextOutput out;
  out.open_replacing(path("prog.exe"), 0777, false);
  out.append_file(path("module.lib"));
  out.write_line("code");
  EXPECT_EQ(read("prog.exe"), "old program");  // untouched while written
  EXPECT_EQ(entries().size(), 3u);             // and the new file beside it
  out.close();
  EXPECT_EQ(read("prog.exe"), "module code\r\n");
  EXPECT_EQ(mode_of("prog.exe"), 0777 & ~umask_now());  // not the old file's, not the module's
  EXPECT_EQ(entries(), (Names{"module.lib", "prog.exe"}));
}

TEST_F(OutputFiles, AFailedReplacementLeavesTheOldFileAndNoTemporaryOne) {
  struct Case {
    const char* what;
    std::size_t room;        // bytes the disk takes
    std::size_t text_bytes;  // written behind the copied module
  };
  const Case cases[] = {
      {"the disk is full from the start", 0, 10},
      {"the module's copy fills it", 3, 10},
      {"the text fills it when it is flushed", 20, 100},
      {"a big text fills it while written", 1000, 1 << 20},
  };
  const std::string module(16, 'm');
  write("module.lib", module);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("prog.exe", "old program", 0751);
    g_room = c.room;
    set_output_write_for_tests(write_to_small_disk);
    bool failed = false;
    try {
      TextOutput out;
      out.open_replacing(path("prog.exe"), 0777, false);
      out.append_file(path("module.lib"));
      out.write_text(std::string(c.text_bytes, 't'));
      out.close();
    } catch (const OutputFailure& failure) {
      failed = true;
      EXPECT_EQ(failure.reason(), "No space left on device");
    }
    set_output_write_for_tests(nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(read("prog.exe"), "old program");
    EXPECT_EQ(mode_of("prog.exe"), 0751u);
    EXPECT_EQ(entries(), (Names{"module.lib", "prog.exe"}));
  }
}

TEST_F(OutputFiles, AnAbandonedReplacementLeavesTheName) {
  write("prog.exe", "old");
  {
    TextOutput out;
    out.open_replacing(path("prog.exe"), 0777, false);
    out.write_text("new");
  }  // never closed: given up
  TextOutput out;
  out.open_replacing(path("prog.exe"), 0777, false);
  out.write_text("new");
  out.abandon();
  out.close();  // nothing left to close
  EXPECT_EQ(read("prog.exe"), "old");
  EXPECT_EQ(entries(), (Names{"prog.exe"}));
}

TEST_F(OutputFiles, AReplacementReplacesALinkAndKeepsOldBytesOnlyOfAPlainFile) {
  write("victim", "victim", 0600);
  ASSERT_EQ(::symlink("victim", path("link.com").c_str()), 0);
  write("old.com", "old ", 0640);
  for (const char* name : {"link.com", "old.com", "new.com"}) {
    TextOutput out;
    out.open_replacing(path(name), 0666, true);
    out.write_text("code");
    out.close();
  }
  EXPECT_EQ(read("victim"), "victim");  // never read or written through the link
  EXPECT_EQ(mode_of("victim"), 0600u);
  EXPECT_EQ(read("link.com"), "code");
  EXPECT_EQ(read("old.com"), "old code");
  EXPECT_EQ(mode_of("old.com"), 0640u);  // what appending kept
  EXPECT_EQ(read("new.com"), "code");
  EXPECT_EQ(mode_of("new.com"), 0666 & ~umask_now());
  struct stat st;
  ASSERT_EQ(::lstat(path("link.com").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(OutputFiles, AReplacementRefusesAFolderAndACopyOntoItself) {
  ::mkdir(path("folder.exe").c_str(), 0755);
  TextOutput out;
  EXPECT_THROW(out.open_replacing(path("folder.exe"), 0777, false), OutputFailure);
  write("self.exe", "self module");
  out.open_replacing(path("self.exe"), 0777, false);
  EXPECT_THROW(out.append_file(path("self.exe")), OutputFailure);
  out.abandon();
  EXPECT_EQ(read("self.exe"), "self module");
  EXPECT_EQ(entries(), (Names{"folder.exe", "self.exe"}));
}

TEST_F(OutputFiles, OnlyAPlainFileIsCopiedOrPassesTheCheck) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
  ::mkdir(path("folder").c_str(), 0755);
  write("plain", "bytes");
  // A FIFO without writer, a device without end, a folder, a missing name:
  // refused at once, as a failure of the source (no OutputFailure).
  for (const std::string& source : {path("fifo"), std::string("/dev/zero"), path("folder"),
                                    path("missing")}) {
    SCOPED_TRACE(source);
    EXPECT_THROW(check_plain_file(source), Failure);
    TextOutput out;
    out.open_replacing(path("out"), 0666, false);
    try {
      out.append_file(source);
      ADD_FAILURE() << "copied";
    } catch (const OutputFailure&) {
      ADD_FAILURE() << "taken for a failure of the output";
    } catch (const Failure&) {
    }
  }
  EXPECT_NO_THROW(check_plain_file(path("plain")));
}

TEST_F(OutputFiles, ANewOutputNeverFollowsWhatTookTheName) {
  write("victim", "victim", 0600);
  // The name was free after the delete: whatever holds it now appeared
  // since (a link planted in a shared folder, another user's file).
  ASSERT_EQ(::symlink("victim", path("link.coc").c_str()), 0);
  write("appeared.coc", "theirs");
  for (const char* name : {"link.coc", "appeared.coc"}) {
    SCOPED_TRACE(name);
    TextOutput out;
    EXPECT_THROW(out.open_new(path(name), false), OutputFailure);
  }
  // The old file stays (it could not be deleted): a link, a file with
  // another name and a FIFO are refused; a plain file of one name is
  // emptied and written.
  ASSERT_EQ(::link(path("victim").c_str(), path("second.coc").c_str()), 0);
  ASSERT_EQ(::mkfifo(path("fifo.coc").c_str(), 0644), 0);
  for (const char* name : {"link.coc", "second.coc", "fifo.coc"}) {
    SCOPED_TRACE(name);
    TextOutput out;
    EXPECT_THROW(out.open_new(path(name), true), OutputFailure);
  }
  EXPECT_EQ(read("victim"), "victim");
  EXPECT_EQ(mode_of("victim"), 0600u);
  write("old.coc", "old contents, longer");
  TextOutput out;
  out.open_new(path("old.coc"), true);
  out.write_text("new");
  out.close();
  EXPECT_EQ(read("old.coc"), "new");
  out.open_new(path("fresh.coc"), false);
  out.write_text("fresh");
  out.close();
  EXPECT_EQ(read("fresh.coc"), "fresh");
}

TEST_F(OutputFiles, DeletingAnOldOutputSaysWhetherTheNameIsFree) {
  write("old.coc", "old");
  EXPECT_TRUE(delete_old_file(path("old.coc")));
  EXPECT_TRUE(delete_old_file(path("missing.coc")));
  ::mkdir(path("folder.coc").c_str(), 0755);
  EXPECT_FALSE(delete_old_file(path("folder.coc")));
  if (::geteuid() != 0) {  // root deletes in read-only folders anyway
    write("stays.coc", "old");
    ::chmod(dir_.c_str(), 0555);
    EXPECT_FALSE(delete_old_file(path("stays.coc")));
  }
}

}  // namespace
}  // namespace vx
