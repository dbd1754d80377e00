// The Windows host's files and processes: names in UTF-8 through the
// wide-character calls, case-blind names of the file system itself, the
// command line that CreateProcessW gets, %COMSPEC% /c, the program's path.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/environment.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/scratch_folder_test.h"
#include "common/text_files.h"
#include "common/wide_text_windows.h"
#include "core/command_line.h"
#include "core/failure.h"

namespace vx {

namespace {

// The arguments a started program sees in `line` (its first word aside).
std::vector<std::string> split_as_windows_does(const std::string& line) {
  int count = 0;
  // The system returns the pointer array and its strings as one block, so a single LocalFree
  // releases them all, and only after each word is copied to UTF-8.
  wchar_t** words = ::CommandLineToArgvW(host::to_wide(line).c_str(), &count);
  std::vector<std::string> args;
  // Starts at 1 because word 0 is the program's own name.
  for (int i = 1; i < count; ++i) args.push_back(host::to_utf8(words[i]));
  ::LocalFree(words);
  return args;
}

// The split every program of the tool chain makes of its own command line
// (no SHELL32 loaded for it) is the system's, on the lines that try its rules.
TEST(WindowsCommandLine, OurSplitIsTheSystems) {
  // Backslashes count as escapes only before a quote: a\\"b c" gives a\b c (two make one, the
  // quote opens), while a\\\"b gives a\"b (the third escapes the quote). The first word follows
  // simpler rules: "C:\dir\" ends at its second quote, backslash and all.
  const char* lines[] = {
      "vxi.exe hello.vx",
      "\"C:\\Program Files\\vx\\vxi.exe\" a",
      "\"C:\\dir\\\" a",
      "p  a\t b   ",
      "p \"\"",
      "p a\"b c\"d e",
      "p \"unclosed blank",
      "p C:\\dir\\ x \\\\server\\share",
      "p a\\\"b a\\\\\"b c\" a\\\\\\\"b",
      "p \"C:\\my dir\\\\\"",
      "p \"say \"\"hi\"\"\"",
      "p semi;colon&pipe| Gr\xC3\xBCn.vx",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(host::to_wide(line).c_str(), &count);
    // Stops the test here, since the copying loop below needs a valid array.
    ASSERT_NE(words, nullptr);
    std::vector<std::string> system;
    for (int i = 0; i < count; ++i) system.push_back(host::to_utf8(words[i]));
    ::LocalFree(words);
    // Word 0 is compared too, as its rules differ from those of the arguments.
    EXPECT_EQ(split_windows_command_line(line), system);
  }
}

TEST(WindowsCommandLine, SplitsBackIntoTheSameArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {"hello.coc"},
      {"my prog; $(x) 'q'.coc"},
      {"", "a"},
      {"say \"hi\"", "C:\\dir\\", "C:\\my dir\\", "a\\\\\"b", "\\\\server\\share"},
      {"tab\tand blank", "Grün.vx"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // The program's path holds a blank: left unquoted, it would split and its tail would show up
    // as an extra first argument.
    EXPECT_EQ(split_as_windows_does(windows_command_line("C:\\Program Files\\vx.exe", args)), args);
  }
}

TEST_F(ScratchFolder, NamesInUtf8AndCaseBlind) {
  const std::string name = dir_ + "\\Grün Ärger.VX";
  TextOutput out;
  out.open_output(name);
  out.write_line("x");
  out.close();
  EXPECT_TRUE(entry_exists(dir_ + "/grün ärger.vx") || entry_exists(name));
  TextInput input;
  input.open(dir_ + "\\GRüN ÄRGER.vx");  // the file system finds it case-blind
  EXPECT_EQ(input.read_line(), "x");
  input.close();
  FileStamp stamp;
  ASSERT_TRUE(file_stamp(name, stamp));
  // One byte for the x and two for the CR LF that write_line adds.
  EXPECT_EQ(stamp.size, 3);
  delete_file(name);
  EXPECT_FALSE(entry_exists(name));
  EXPECT_THROW(delete_file(name), Failure);
}

TEST_F(ScratchFolder, TheExecutablesCopyIsAByteCopy) {
  // The length is given because the literal holds a NUL, at which a plain conversion would stop
  // after MZ.
  const std::string module = write("module.lib", std::string("MZ\0\x1a\r\n", 6));
  auto copy = [](const std::string& source, const std::string& target) {
    TextOutput out;
    out.open_replacing(target, 0777, false);
    out.append_file(source);
    out.close();
  };
  copy(module, dir_ + "\\prog.exe");
  EXPECT_EQ(read(dir_ + "\\prog.exe"), std::string("MZ\0\x1a\r\n", 6));
  // When the copy onto itself throws, the output is destroyed without a close, so the module keeps
  // its name and its six bytes.
  EXPECT_THROW(copy(module, module), Failure);
  EXPECT_EQ(read(module).size(), 6u);
  EXPECT_THROW(copy(dir_, dir_ + "\\x.exe"), Failure);
}

TEST(Shell, RunsThroughComspecAndStartsPrograms) {
  // The process id keeps test runs going on at the same time from sharing a marker.
  const std::string marker = (std::filesystem::temp_directory_path() /
                              ("vx_shell_" + std::to_string(test_host::process_id()))).string();
  // A marker left by an earlier run would let the check below pass without the shell.
  std::filesystem::remove(marker);
  shell_run("echo ok > \"" + marker + "\"");
  EXPECT_TRUE(entry_exists(marker));
  std::filesystem::remove(marker);
  // Copied before the variable is overwritten, so that it can be put back for whatever runs later
  // in this process.
  const std::string comspec = environment("COMSPEC") ? environment("COMSPEC") : "";
  ::_putenv_s("COMSPEC", "C:\\nonexistent\\shell.exe");
  EXPECT_THROW(shell_run("echo"), Failure);
  ::_putenv_s("COMSPEC", comspec.c_str());
  // The program's exit code comes back as the result; a program that cannot be started throws
  // instead.
  EXPECT_EQ(start_program("cmd.exe", {"/c", "exit 3"}), 3);
  EXPECT_THROW(start_program("C:\\nonexistent\\program.exe", {}), Failure);
}

TEST(ProgramPath, IsTheModulesOwnFile) {
  const std::string path = program_path();
  EXPECT_TRUE(path.ends_with("common_tests.exe")) << path;
  EXPECT_TRUE(has_directory_part(path));
  EXPECT_EQ(base_name(path), "common_tests.exe");
  EXPECT_TRUE(entry_exists(join_path(program_directory(), "common_tests.exe")));
}

}  // namespace
}  // namespace vx
