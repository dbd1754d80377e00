// The script file: lines kept with their decoded statements while the file
// is unchanged, read anew when it changed, and the label lines found once,
// the first one winning.
#include "interpreter/script_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/failure.h"

namespace vx {
namespace {

class ScriptFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vx_script_file_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/s.vx";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    std::remove((dir_ + "/t.vx").c_str());
    ::rmdir(dir_.c_str());
  }
  // Writes the file in place (the same file, its size as `text` says).
  void write_in_place(const std::string& text) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
  }
  // Writes another file and renames it over the script (a new file).
  void replace(const std::string& text) {
    const std::string other = dir_ + "/t.vx";
    const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
  }
  // Sets the file's times back: its stamp then tells every later change.
  void age() {
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
  }

  std::string dir_, path_;
};

TEST_F(ScriptFileTest, KeepsItsDecodedLinesWhileTheFileIsUnchanged) {
  write_in_place("ECHOLN one\nGOTO x\n");
  age();
  ScriptFile script;
  script.open(path_);
  script.set_code(1, 7);
  script.check_next_open();
  EXPECT_TRUE(script.reopen());
  EXPECT_EQ(script.code(1), 7);
  EXPECT_TRUE(script.reopen());  // without a check due: not even asked
  EXPECT_EQ(script.line(0), "ECHOLN one");
}

TEST_F(ScriptFileTest, ReadsAnewWhatChanged) {
  const struct {
    const char* name;
    bool in_place;      // written into the same file, else a new file renamed over it
    bool aged_before;   // the first reading's stamp was settled
    const char* after;  // the new text, of the old one's size where it matters
  } cases[] = {
      {"same size in place", true, true, "ECHOLN two\nGOTO x\n"},
      {"same size, a new file", false, true, "ECHOLN two\nGOTO x\n"},
      {"longer", true, true, "ECHOLN three\nGOTO x\n"},
      // Written within the step of the file system's clock: the same times,
      // maybe, so the text is compared.
      {"same size at once", true, false, "ECHOLN two\nGOTO x\n"},
      {"line ends moved", true, false, "ECHOLN one\nGOTO\nx\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_in_place("ECHOLN one\nGOTO x\n");
    if (c.aged_before) age();
    ScriptFile script;
    script.open(path_);
    script.set_code(0, 3);
    if (c.in_place) write_in_place(c.after);
    else replace(c.after);
    // Even with its old times set again the change shows: in its size, or
    // in the time of the last change, which no one can set.
    if (c.aged_before && c.in_place) age();
    script.check_next_open();
    EXPECT_FALSE(script.reopen());
    EXPECT_EQ(script.code(0), ScriptFile::kNotDecoded);
    std::string text;
    for (std::size_t i = 0; i < script.line_count(); ++i) text.append(script.line(i)).push_back('\n');
    EXPECT_EQ(text, c.after);
  }
}

TEST_F(ScriptFileTest, AnUnsettledStampComparesTheText) {
  write_in_place("ECHOLN one\n");  // just written: its times may come again
  ScriptFile script;
  script.open(path_);
  script.set_code(0, 2);
  script.check_next_open();
  EXPECT_TRUE(script.reopen());  // read again, found the same: kept
  EXPECT_EQ(script.code(0), 2);
}

TEST_F(ScriptFileTest, TheReadingBeforeStaysUntilTheNext) {
  write_in_place("GOTO away\n");
  age();
  ScriptFile script;
  script.open(path_);
  StatementEngine::CommandRunner none = [](const std::string&) {};
  Console::Options options;
  options.out_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  options.real_time = false;
  {
    Console console(options);
    VariableTable variables;
    StatementEngine engine(console, variables, kInterpreterDialect, none);
    const std::size_t jump = engine.decode(Statement::kGoto, script.line(0),
                                           statement_info(Statement::kGoto).operand_column - 1, script.program());
    replace("GOTO elsewhere\n");
    script.check_next_open();
    ASSERT_FALSE(script.reopen());
    EXPECT_EQ(script.program_read_before().label(jump), "away");
    EXPECT_EQ(script.line(0), "GOTO elsewhere");
  }
  ::close(options.out_fd);
}

TEST_F(ScriptFileTest, AFileGoneFailsAtTheNextCheck) {
  write_in_place("ECHOLN one\n");
  ScriptFile script;
  script.open(path_);
  std::remove(path_.c_str());
  script.check_next_open();
  EXPECT_THROW(script.reopen(), Failure);
}

TEST_F(ScriptFileTest, TheFirstLabelLineWins) {
  const struct {
    const char* script;
    const char* label;  // sought, without the "%"
    std::size_t line;   // found, from 0
  } cases[] = {
      {"%a\nREM\n%a\n", "a", 0},
      {"REM\n  %a  \n%a\n", "a", 1},       // blanks around a label line do not count
      {"%A\n%a\n", "a", 1},                // letter case counts
      {"%a b\n%a\n", "a", 1},              // the whole trimmed line
      {"%\n%x\n", "", 0},                  // the empty label
      {"\t%a\n%a\n", "a", 1},              // a tab is no blank
      {"REM %a\nECHOLN %a\n", "a", ScriptFile::kNoLine},
      {"%a\n", "b", ScriptFile::kNoLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    write_in_place(c.script);
    ScriptFile script;
    script.open(path_);
    EXPECT_EQ(script.find_label(c.label), c.line);
    EXPECT_EQ(script.find_label(c.label), c.line);  // asked again: the index
  }
}

}  // namespace
}  // namespace vx
