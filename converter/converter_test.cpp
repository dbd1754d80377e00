// The converter's names, translation table and editor command, and the
// conversion of the corpus of real batch files.
#include "converter/converter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "common/host_files.h"
#include "common/test_host.h"
#include "core/failure.h"
#include "core/number_text.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(TranslateLine, Table) {
  struct Case {
    std::string line;
    Lines output;
  };
  const Case cases[] = {
      // The examples.
      {"ECHO.", {"EchoLn."}},
      {"ECHO", {"EchoLn "}},
      {"echo %1", {"EchoLn [cmdln]"}},
      {"echo Hello World", {"EchoLn Hello World"}},
      {"pause > nul", {"EchoLn Press any key...", "Pause."}},
      {"  rem note", {"Rem note"}},
      {"REMARK", {"Rem RK"}},
      {"CLS", {"Cls."}},
      {"clsx", {"Cls."}},
      {"", {"Shell "}},
      {":label", {"Shell :label"}},
      {"goto end", {"Shell goto end"}},
      // Row 1: "@" drops the line, a command included.
      {"@echo off", {}},
      {"@", {}},
      {"  @copy a b", {}},
      // Rows 2 and 3: positions 6 and 7 only, in any case of letters.
      {"echo off", {}},
      {"Echo On", {}},
      {"ECHO OFFLINE", {}},
      {"echo once more", {}},
      {"echo\tOFF", {}},
      {"ECHO O", {"EchoLn O"}},
      {"ECHOOFF", {"EchoLn FF"}},
      // Row 4: position 5 is ".", the rest is dropped.
      {"echo.Please use make", {"EchoLn."}},
      {"echo.    1. first", {"EchoLn."}},
      // Row 5: position 6 is "%", whatever follows.
      {"echo %path%", {"EchoLn [cmdln]"}},
      {"echo x%1", {"EchoLn x%1"}},
      {"ECHO%1", {"EchoLn 1"}},
      // Row 6: the line from position 6; position 5 is not looked at.
      {"echo\t\t1- DOOM", {"EchoLn \t1- DOOM"}},
      {"ECHO,", {"EchoLn "}},
      {"echoing text", {"EchoLn ng text"}},
      {"Echo MiXeD Case", {"EchoLn MiXeD Case"}},
      {"echo hi  ", {"EchoLn hi  "}},
      {"echo \xE9t\xE9", {"EchoLn \xE9t\xE9"}},
      {"   echo indented", {"EchoLn indented"}},
      // Row 7: the first five characters.
      {"PAUSE", {"EchoLn Press any key...", "Pause."}},
      {"pausex", {"EchoLn Press any key...", "Pause."}},
      {"paus", {"Shell paus"}},
      // Row 8.
      {"cls > nul", {"Cls."}},
      {"cl", {"Shell cl"}},
      // Row 9: the line from position 5; position 4 is not looked at.
      {"rem", {"Rem "}},
      {"REM ", {"Rem "}},
      {"rem\tx", {"Rem x"}},
      {"Rem MiXeD", {"Rem MiXeD"}},
      // Row 10: the whole line after its leading blanks; tabs and trailing
      // blanks stay.
      {"   ", {"Shell "}},
      {"\t", {"Shell \t"}},
      {"\techo hi", {"Shell \techo hi"}},
      {"  copy a b  ", {"Shell copy a b  "}},
      {"ech", {"Shell ech"}},
      {"if \"%1\" == \"\" echo none", {"Shell if \"%1\" == \"\" echo none"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line: \"" + c.line + "\"");
    EXPECT_EQ(translate_line(c.line), c.output);
  }
}

TEST(TranslateLine, MegabyteLine) {
  const std::string line(1 << 20, 'x');
  EXPECT_EQ(translate_line(line), Lines{"Shell " + line});
  EXPECT_EQ(translate_line("echo " + line), Lines{"EchoLn " + line});
}

TEST(ConverterNames, OutputName) {
  const std::pair<std::string, std::string> cases[] = {
      {"batch.bat", "batch.vx"},
      {"abc", "vx"},
      {"None", "Nvx"},
      {"dir/x.bat", "dir/x.vx"},
      {"my file.bat", "my file.vx"},
  };
  for (const auto& [input, output] : cases) {
    SCOPED_TRACE("input: \"" + input + "\"");
    EXPECT_EQ(output_name(input), output);
  }
  for (const std::string too_short : {"", "a", "ab"}) {
    SCOPED_TRACE("input: \"" + too_short + "\"");
    EXPECT_THROW(output_name(too_short), Failure);
  }
}

TEST(ConverterNames, TranslateOption) {
  struct Case {
    std::string tail;
    bool found;
    std::string rest;
  };
  const Case cases[] = {
      {"--TRANSLATE X.BAT", true, "X.BAT"},   // the tail as command_tail gives it
      {"--translate   my file.bat", true, "my file.bat"},
      {"--translate", true, ""},
      {"--TRANSLATEX.BAT", false, "--TRANSLATEX.BAT"},
      {"X.BAT --TRANSLATE", false, "X.BAT --TRANSLATE"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("tail: \"" + c.tail + "\"");
    bool found = !c.found;
    EXPECT_EQ(without_translate_option(c.tail, found), c.rest);
    EXPECT_EQ(found, c.found);
  }
}

TEST(ConverterEditor, Command) {
  struct Case {
    const char* visual;
    const char* editor;
    std::string program;
    Lines args;
  };
  const Case cases[] = {
      {nullptr, nullptr, "edit", {}},
      {nullptr, "nano", "nano", {}},
      {"vim", "nano", "vim", {}},
      {"", "nano", "nano", {}},
      {"  \t ", "nano", "nano", {}},
      {"", "", "edit", {}},
      {"code -w", nullptr, "code", {"-w"}},
      {nullptr, "  emacs  -nw\t--no-splash ", "emacs", {"-nw", "--no-splash"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("VISUAL=") + (c.visual ? c.visual : "(unset)") +
                 " EDITOR=" + (c.editor ? c.editor : "(unset)"));
    EditorCommand command = editor_command(c.visual, c.editor);
    EXPECT_EQ(command.program, c.program);
    EXPECT_EQ(command.args, c.args);
  }
}

TEST(ConverterEditor, FileArgument) {
  EXPECT_EQ(editor_file_argument("batch.vx"), "batch.vx");
  EXPECT_EQ(editor_file_argument("-x.vx"), "./-x.vx");
  EXPECT_EQ(editor_file_argument("a -b.vx"), "a -b.vx");
}

// ---- the corpus of real batch files ----

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines a file has by the text reading rules, counted without the
// converter's reader: CR ends a line and a following LF is skipped, a lone
// LF ends a line, 0x1A ends the file (NUL bytes change no count).
long count_text_lines(const std::string& bytes) {
  long count = 0;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n && bytes[i] != '\x1A') {
    ++count;
    while (i < n && bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != '\x1A') ++i;
    if (i == n || bytes[i] == '\x1A') break;
    if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
    ++i;
  }
  return count;
}

// The lines of a written script, each ended by CR LF.
Lines script_lines(const std::string& bytes) {
  Lines lines;
  std::size_t start = 0, end;
  while ((end = bytes.find("\r\n", start)) != std::string::npos) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
  return lines;
}

bool known_statement(const std::string& line) {
  for (std::string_view start : {"EchoLn ", "EchoLn.", "Pause.", "Cls.", "Rem ", "Shell "})
    if (line.starts_with(start)) return true;
  return false;
}

// Converts copies of the corpus files in a scratch folder with the whole
// program; the editor is `true`. The converted files are never run: their
// Shell lines would run the batch files' commands.
class BatchCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    corpus_ = VX_CORPUS_DIR;
    if (!fs::is_directory(corpus_)) GTEST_SKIP() << "no corpus at " << corpus_;
    scratch_ = test_host::make_scratch_folder("vx_bat2vx_");
    home_ = fs::current_path();
    fs::current_path(scratch_);
    test_host::set_environment("VX_FAST", "1");
    test_host::set_environment("EDITOR", test_host::quiet_editor());
    test_host::unset_environment("VISUAL");
  }
  void TearDown() override {
    if (scratch_.empty()) return;
    fs::current_path(home_);
    fs::remove_all(scratch_);
  }

  struct Run {
    int status;
    std::string transcript;
    std::string script;
  };
  Run convert(const std::string& name, const std::string& option = "") {
    if (!fs::exists(scratch_ / name)) fs::copy_file(corpus_ / name, scratch_ / name);
    // The corpus may be read-only: a read-only copy could not be removed on
    // Windows.
    fs::permissions(scratch_ / name, fs::perms::owner_write, fs::perm_options::add);
    const int out = host::open_file("transcript", host::OpenFor::kReplace);
    EXPECT_GE(out, 0);
    Run run{};
    {
      Console::Options options;
      options.out_fd = out;
      Console console(options);
      run.status = run_converter(console, to_upper_ascii(option + name));
      console.finish();
    }
    host::close_file(out);
    run.transcript = read_file("transcript");
    run.script = read_file(scratch_ / output_name(name));
    return run;
  }

  fs::path corpus_, scratch_, home_;
};

TEST_F(BatchCorpus, EveryFileConvertsWithItsCounts) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus_)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bat") continue;
    SCOPED_TRACE(name);
    ++files;
    const Run run = convert(name);
    EXPECT_EQ(run.status, 0);
    const long lines_read = count_text_lines(read_file(entry.path()));
    const Lines lines = script_lines(run.script);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "End");
    const long lines_written = static_cast<long>(lines.size()) - 1;
    EXPECT_LE(lines_written, 2 * lines_read);
    for (long i = 0; i < lines_written; ++i) {
      EXPECT_TRUE(known_statement(lines[i])) << "line " << i + 1 << ": " << lines[i];
      EXPECT_EQ(lines[i].find_first_of(std::string("\r\n\0", 3)), std::string::npos)
          << "line " << i + 1;
    }
    const std::string counts =
        "Lines compiled:  " + number_text(static_cast<float>(lines_read)) + " \n" +
        "Lines written:   " + number_text(static_cast<float>(lines_written)) + " \n";
    EXPECT_NE(run.transcript.find(counts), std::string::npos) << run.transcript;
  }
  EXPECT_EQ(files, 20);
}

// A few files, their output checked by hand against the translation table.
TEST_F(BatchCorpus, ChosenFilesByteForByte) {
  const std::pair<std::string, long> cases[] = {
      {"01-msdos4-autoexec.bat", 4},   // CR LF, 0x1A after the last line
      {"02-msdos4-runme.bat", 36},     // LF, 0x1A inside the last line
      {"06-fdkernel-install.bat", 36}, // bare rem, pause, labels, empty lines
      {"18-dosemu2-autoemu.bat", 15},  // CR LF, rem with commands, quotes
  };
  for (const auto& [name, lines_read] : cases) {
    SCOPED_TRACE(name);
    const Run run = convert(name);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count_text_lines(read_file(corpus_ / name)), lines_read);
    const fs::path expected = fs::path(VX_TESTDATA_DIR) / output_name(name);
    ASSERT_TRUE(fs::exists(expected)) << expected;
    EXPECT_EQ(run.script, read_file(expected));
  }
}

// The figures of `bat2vx --translate` for every corpus file, as
// converter/CORPUS.md records them: a row "| NAME | read | written |
// translated | kept |" per file.
std::map<std::string, std::string> recorded_rows() {
  std::map<std::string, std::string> rows;
  std::ifstream in(VX_CORPUS_RESULTS);
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("| ") && line.find(".bat |") != std::string::npos)
      rows[line.substr(2, line.find(' ', 2) - 2)] = line;
  return rows;
}

// The number behind `label` in a transcript, or -1.
long reported(const std::string& transcript, const std::string& label) {
  const std::size_t at = transcript.find(label);
  if (at == std::string::npos) return -1;
  return std::strtol(transcript.c_str() + at + label.size(), nullptr, 10);
}

TEST_F(BatchCorpus, TranslationAsRecorded) {
  const std::map<std::string, std::string> rows = recorded_rows();
  std::map<std::string, std::string> table;  // this run's rows, by name
  for (const auto& entry : fs::directory_iterator(corpus_)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".bat") continue;
    SCOPED_TRACE(name);
    const Run run = convert(name, "--translate ");
    ASSERT_EQ(run.status, 0);
    const long read = reported(run.transcript, "Lines compiled:");
    const long written = reported(run.transcript, "Lines written:");
    const long translated = reported(run.transcript, "Translated:");
    const long kept = reported(run.transcript, "Kept as Shell:");
    EXPECT_EQ(read, count_text_lines(read_file(entry.path())));
    EXPECT_EQ(translated + kept, read);
    EXPECT_NE(run.transcript.find("Written to:      " + output_name(name) + "\n"), std::string::npos);
    const Lines lines = script_lines(run.script);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "End");
    EXPECT_EQ(static_cast<long>(lines.size()) - 1, written);
    long shell_lines = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (!lines[i].starts_with("Shell ")) continue;
      ++shell_lines;
      // Every kept line carries its reason.
      ASSERT_GT(i, 0u);
      EXPECT_TRUE(lines[i - 1].starts_with("Shell ") || lines[i - 1].starts_with("REM Not translated: "))
          << "line " << i + 1 << ": " << lines[i];
    }
    EXPECT_LE(shell_lines, kept);
    // A second run gives the same script and keeps the first as NAME.vx~.
    const Run again = convert(name, "--translate ");
    EXPECT_EQ(again.script, run.script);
    EXPECT_EQ(read_file(scratch_ / (output_name(name) + "~")), run.script);
    const std::string row = "| " + name + " | " + std::to_string(read) + " | " + std::to_string(written) + " | " +
                            std::to_string(translated) + " | " + std::to_string(kept) + " |";
    table[name] = row;
    auto recorded = rows.find(name);
    EXPECT_TRUE(recorded != rows.end() && recorded->second == row)
        << "converter/CORPUS.md: " << (recorded == rows.end() ? "(no row)" : recorded->second) << "\nthis run: " << row;
  }
  EXPECT_EQ(rows.size(), 20u);
  if (HasFailure()) {
    std::cout << "The rows for converter/CORPUS.md:\n";
    for (const auto& [name, row] : table) std::cout << row << "\n";
  }
}

}  // namespace
}  // namespace vx
