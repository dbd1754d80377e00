// Output files that never lose or overwrite what they should not, on every
// host: the replacing output (written beside its name, put in place when
// complete), the output made anew after a delete, the copy of a plain file.
// A write hook stands in for a full disk. What only one host has (links,
// modes, FIFOs; files held open) is in output_files_<host>_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/output_files_test.h"
#include "common/text_files.h"
#include "core/failure.h"

namespace vx {
namespace {

TEST_F(OutputFiles, AReplacingOutputTakesTheNameOnlyWhenClosed) {
  write("prog.exe", "old program");
  write("module.lib", std::string("MZ\0\x1a ", 5));
  TextOutput out;
  out.open_replacing(path("prog.exe"), 0777, false);
  out.append_file(path("module.lib"));
  out.write_line("code");
  EXPECT_EQ(read(path("prog.exe")), "old program");  // untouched while written
  EXPECT_EQ(entries().size(), 3u);                   // and the new file beside it
  out.close();
  EXPECT_EQ(read(path("prog.exe")), std::string("MZ\0\x1a code\r\n", 11));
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
  write("module.lib", std::string(16, 'm'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("prog.exe", "old program");
    bool failed = false;
    try {
      SmallDisk disk(c.room);
      TextOutput out;
      out.open_replacing(path("prog.exe"), 0777, false);
      out.append_file(path("module.lib"));
      out.write_text(std::string(c.text_bytes, 't'));
      out.close();
    } catch (const OutputFailure& failure) {
      failed = true;
      EXPECT_EQ(failure.reason(), std::strerror(ENOSPC));
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(read(path("prog.exe")), "old program");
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
  EXPECT_EQ(read(path("prog.exe")), "old");
  EXPECT_EQ(entries(), (Names{"prog.exe"}));
}

TEST_F(OutputFiles, AReplacementKeepsTheOldBytesOnlyWhenAsked) {
  write("old.com", "old ");
  write("kept.com", "old ");
  for (const char* name : {"old.com", "new.com"}) {
    TextOutput out;
    out.open_replacing(path(name), 0666, true);
    out.write_text("code");
    out.close();
  }
  TextOutput out;
  out.open_replacing(path("kept.com"), 0666, false);
  out.write_text("code");
  out.close();
  EXPECT_EQ(read(path("old.com")), "old code");  // what appending kept
  EXPECT_EQ(read(path("new.com")), "code");
  EXPECT_EQ(read(path("kept.com")), "code");
}

TEST_F(OutputFiles, AReplacementRefusesAFolderAndACopyOntoItself) {
  std::filesystem::create_directory(path("folder.exe"));
  TextOutput out;
  EXPECT_THROW(out.open_replacing(path("folder.exe"), 0777, false), OutputFailure);
  write("self.exe", "self module");
  out.open_replacing(path("self.exe"), 0777, false);
  EXPECT_THROW(out.append_file(path("self.exe")), OutputFailure);
  out.abandon();
  EXPECT_EQ(read(path("self.exe")), "self module");
  EXPECT_EQ(entries(), (Names{"folder.exe", "self.exe"}));
}

TEST_F(OutputFiles, OnlyAnExistingPlainFileIsCopiedOrPassesTheCheck) {
  std::filesystem::create_directory(path("folder"));
  write("plain", "bytes");
  // A folder, a missing name: refused, as a failure of the source (no
  // OutputFailure).
  for (const std::string& source : {path("folder"), path("missing")}) {
    SCOPED_TRACE(source);
    expect_refused_as_source(source);
  }
  EXPECT_NO_THROW(check_plain_file(path("plain")));
}

TEST_F(OutputFiles, ANewOutputIsCreatedOrEmptiesTheOldFileThatStayed) {
  // The name was free after the delete: a file that holds it now appeared
  // since (another user's, say) and is left alone.
  write("appeared.coc", "theirs");
  TextOutput out;
  EXPECT_THROW(out.open_new(path("appeared.coc"), false), OutputFailure);
  EXPECT_EQ(read(path("appeared.coc")), "theirs");
  write("old.coc", "old contents, longer");
  out.open_new(path("old.coc"), true);  // the old file stayed: emptied
  out.write_text("new");
  out.close();
  EXPECT_EQ(read(path("old.coc")), "new");
  out.open_new(path("fresh.coc"), false);
  out.write_text("fresh");
  out.close();
  EXPECT_EQ(read(path("fresh.coc")), "fresh");
}

TEST_F(OutputFiles, DeletingAnOldOutputSaysWhetherTheNameIsFree) {
  write("old.coc", "old");
  EXPECT_TRUE(delete_old_file(path("old.coc")));
  EXPECT_FALSE(std::filesystem::exists(path("old.coc")));
  EXPECT_TRUE(delete_old_file(path("missing.coc")));
  std::filesystem::create_directory(path("folder.coc"));
  EXPECT_FALSE(delete_old_file(path("folder.coc")));
}

}  // namespace
}  // namespace vx
