// The script file: lines kept with their decoded statements while the file
// is unchanged, read anew when it changed, and the label lines found once,
// the first one winning.
#include "interpreter/script_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/scratch_folder_test.h"
#include "common/test_host.h"
#include "core/failure.h"

namespace vx {
namespace {

class ScriptFileTest : public ScratchFolder {
 protected:
  // Writes the script in place (the same file, now of `text`'s size).
  void write_in_place(const std::string& text) { path_ = write("s.vx", text); }
  // Writes another file and renames it over the script: a new file.
  void replace(const std::string& text) {
    const std::string other = write("t.vx", text);
    std::filesystem::rename(other, path_);
  }
  // Waits until the file's times lie behind the step in which the file
  // system's clock moves: its stamp then tells every later change (else the
  // text is compared, which the tests below see the same).
  static void let_the_times_settle() { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }

  std::string path_;
};

std::string text_of(const ScriptFile& script) {
  std::string text;
  for (std::size_t i = 0; i < script.line_count(); ++i) text.append(script.line(i)).push_back('\n');
  return text;
}

TEST_F(ScriptFileTest, KeepsItsDecodedLinesWhileTheFileIsUnchanged) {
  for (bool settled : {true, false}) {
    SCOPED_TRACE(settled ? "settled" : "just written");
    write_in_place("ECHOLN one\nGOTO x\n");
    if (settled) let_the_times_settle();
    ScriptFile script;
    script.open(path_);
    script.set_code(1, 7);
    script.check_next_open();
    EXPECT_TRUE(script.reopen());  // asked, found as it was (its text compared when just written)
    EXPECT_EQ(script.code(1), 7);
    EXPECT_TRUE(script.reopen());  // without a check due: not even asked
    EXPECT_EQ(script.line(0), "ECHOLN one");
  }
}

TEST_F(ScriptFileTest, ReadsAnewWhatChanged) {
  const struct {
    const char* name;
    bool in_place;      // written into the same file, else a new file renamed over it
    bool settled;       // the first reading's times had settled
    const char* after;  // the new text
  } cases[] = {
      {"same size in place", true, true, "ECHOLN two\nGOTO x\n"},
      {"same size, a new file", false, true, "ECHOLN two\nGOTO x\n"},
      {"longer", true, true, "ECHOLN three\nGOTO x\n"},
      // Written within the step of the file system's clock: the same times,
      // maybe, and the same size: the text tells.
      {"same size at once", true, false, "ECHOLN two\nGOTO x\n"},
      {"line ends moved at once", true, false, "ECHOLN one\nGOTO\nx\n"},
      {"a new file at once", false, false, "ECHOLN two\nGOTO x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_in_place("ECHOLN one\nGOTO x\n");
    if (c.settled) let_the_times_settle();
    ScriptFile script;
    script.open(path_);
    script.set_code(0, 3);
    if (c.in_place) write_in_place(c.after);
    else replace(c.after);
    script.check_next_open();
    EXPECT_FALSE(script.reopen());
    EXPECT_EQ(script.code(0), ScriptFile::kNotDecoded);
    EXPECT_EQ(text_of(script), c.after);
  }
}

TEST_F(ScriptFileTest, TheReadingBeforeStaysUntilTheNext) {
  write_in_place("GOTO away\n");
  ScriptFile script;
  script.open(path_);
  Console::Options options;
  options.out_fd = test_host::null_descriptor();
  options.real_time = false;
  Console console(options);
  VariableTable variables;
  StatementEngine engine(console, variables, kInterpreterDialect, [](const std::string&) {});
  const int base = statement_info(Statement::kGoto).operand_column - 1;
  const std::size_t jump = engine.decode(Statement::kGoto, script.line(0), base, script.program());
  replace("GOTO elsewhere\n");
  script.check_next_open();
  ASSERT_FALSE(script.reopen());
  EXPECT_EQ(script.program_read_before().label(jump), "away");
  EXPECT_EQ(script.line(0), "GOTO elsewhere");
}

TEST_F(ScriptFileTest, AFileGoneFailsAtTheNextCheck) {
  write_in_place("ECHOLN one\n");
  ScriptFile script;
  script.open(path_);
  std::filesystem::remove(path_);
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
      {"REM\n  %a  \n%a\n", "a", 1},  // blanks around a label line do not count
      {"%A\n%a\n", "a", 1},           // letter case counts
      {"%a b\n%a\n", "a", 1},         // the whole trimmed line
      {"%\n%x\n", "", 0},             // the empty label
      {"\t%a\n%a\n", "a", 1},         // a tab is no blank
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
