// Tests of the console without a terminal: the transcript's text, reading at
// the end of input, the screen's rows.
#include "common/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/host_files.h"
#include "common/paths.h"
#include "common/test_host.h"
#include "core/failure.h"

namespace vx {
namespace {

// A console whose transcript goes into a file and whose keys come from a
// pipe, holding `keys` and then its end; waits return at once.
class PipeConsole {
 public:
  explicit PipeConsole(const std::string& keys = "", bool end_at_second_read = true)
      : folder_(test_host::make_scratch_folder("vx_console_")),
        file_(join_path(folder_, "transcript")),
        out_(host::open_file(file_, host::OpenFor::kReplace)),
        in_(test_host::pipe_holding(keys)) {
    EXPECT_GE(out_, 0);
    Console::Options options;
    options.out_fd = out_;
    options.in_fd = in_;
    options.end_at_second_read = end_at_second_read;
    options.real_time = false;
    console_ = std::make_unique<Console>(options);
  }
  ~PipeConsole() {
    console_.reset();
    host::close_file(out_);
    test_host::close_descriptor(in_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Console& operator*() { return *console_; }
  Console* operator->() { return console_.get(); }

  // What reached the transcript so far.
  std::string transcript() {
    console_->flush();
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string folder_, file_;
  int out_, in_;
  std::unique_ptr<Console> console_;
};

TEST(ConsoleTranscript, IsUtf8AsTheScreenShowsIt) {
  const struct {
    const char* printed;
    const char* transcript;
  } cases[] = {
      {"Tessor\xB8 1.2", "Tessor© 1.2"},          // the titles' byte
      {"caf\xC3\xA9 \xE2\x82\xAC", "café €"},      // valid sequences pass
      {"\xC3 x", "├ x"},                           // a lead byte alone
      {"\xE2\x82", "Ôé"},                          // a sequence cut short
      {"\xED\xA0\x80", "ÝáÇ"},                     // a surrogate is no UTF-8
      {"\xFF\x80", "\u00a0Ç"},
      {"tab\there \x01", "tab\there \x01"},        // control bytes as they are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    PipeConsole console;
    console->print_text(c.printed);
    EXPECT_EQ(console.transcript(), c.transcript);
  }
}

TEST(ConsoleTranscript, ScreenFileKeepsTheBytes) {
  PipeConsole console;
  console->print_line("\xB8");
  EXPECT_EQ(console->screen_dump().substr(0, 2), "\xB8 ");
  EXPECT_EQ(console.transcript(), "©\n");
}

TEST(ConsoleEndOfInput, TheSecondReadAtTheEndEndsTheProgram) {
  PipeConsole console("one\n");
  EXPECT_EQ(console->read_line("", false), "one");
  EXPECT_EQ(console->read_line("", false), "");  // the first read at the end
  EXPECT_THROW(console->read_line("", false), InputEnded);

  PipeConsole keys("k");
  keys->wait_key();
  keys->wait_key();  // at the end: returns at once
  EXPECT_THROW(keys->wait_key(), InputEnded);

  PipeConsole mixed("");
  mixed->sleep_seconds(0);  // a key awaited without limit counts as a read
  EXPECT_THROW(mixed->read_line("? ", false), InputEnded);
}

TEST(ConsoleEndOfInput, WaitingATimeIsNoRead) {
  PipeConsole console("");
  console->sleep_seconds(5);
  console->sleep_seconds(5);
  EXPECT_EQ(console->read_line("", false), "");
  EXPECT_THROW(console->wait_key(), InputEnded);
}

TEST(ConsoleEndOfInput, ALastLineWithoutLineEndIsNoReadAtTheEnd) {
  PipeConsole console("last");
  EXPECT_EQ(console->read_line("", false), "last");
  EXPECT_EQ(console->read_line("", false), "");
  EXPECT_THROW(console->read_line("", false), InputEnded);
}

TEST(ConsoleEndOfInput, WithoutTheRuleEveryReadGivesNothing) {
  PipeConsole console("", false);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(console->read_line("", false), "");
    console->wait_key();
  }
  EXPECT_TRUE(console->input_ended());
}

// {==== The screen's rows: a ring that scrolls without moving rows ====

// Row r (from 1) of a screen dump, without its trailing blanks; the
// background digits of that row.
std::string dump_row(const std::string& dump, int r) {
  std::string row = dump.substr(static_cast<std::size_t>(r - 1) * 81, 80);
  return row.erase(row.find_last_not_of(' ') + 1);
}
std::string dump_backgrounds(const std::string& dump, int r) {
  return dump.substr(static_cast<std::size_t>(50 + r - 1) * 81, 80);
}

TEST(ConsoleScreen, ScrollingKeepsTheLast25RowsInOrder) {
  const struct {
    int lines;              // "line 1" to "line N", each with its line end
    const char* top;        // row 1 afterwards
    const char* bottom;     // row 24 (row 25 holds the cursor, blank)
  } cases[] = {
      {3, "line 1", ""},
      {24, "line 1", "line 24"},
      {25, "line 2", "line 25"},  // the 25th line end scrolls once
      {26, "line 3", "line 26"},
      {60, "line 37", "line 60"},
      {101, "line 78", "line 101"},  // the ring wrapped four times
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    PipeConsole console;
    for (int i = 1; i <= c.lines; ++i) console->print_line("line " + std::to_string(i));
    const std::string dump = console->screen_dump();
    EXPECT_EQ(dump_row(dump, 1), c.top);
    EXPECT_EQ(dump_row(dump, 24), c.bottom);
    EXPECT_EQ(console->cursor_row(), std::min(c.lines + 1, 25));
  }
}

TEST(ConsoleScreen, RowsScrolledInTakeTheColoursInForce) {
  PipeConsole console;
  for (int i = 0; i < 30; ++i) console->print_line("x");
  console->set_color(7, 1);
  console->print_line("blue");  // scrolls a row in on background 1
  console->set_color(7, 2);
  console->print_line("green");
  const std::string dump = console->screen_dump();
  EXPECT_EQ(dump_row(dump, 23), "blue");
  EXPECT_EQ(dump_backgrounds(dump, 23), "1111" + std::string(76, '0'));  // came in on 0
  EXPECT_EQ(dump_backgrounds(dump, 24), "22222" + std::string(75, '1'));  // came in on 1
  EXPECT_EQ(dump_backgrounds(dump, 25), std::string(80, '2'));
  console->clear_screen();  // the ring starts again at row 1
  console->print_line("top");
  EXPECT_EQ(dump_row(console->screen_dump(), 1), "top");
  EXPECT_EQ(console->cursor_row(), 2);
}

TEST(ConsoleScreen, LongTextWrapsAndScrolls) {
  PipeConsole console;
  for (int i = 0; i < 24; ++i) console->print_line("");
  console->print_text(std::string(80, 'a') + std::string(5, 'b'));  // wraps at 80, scrolling once
  const std::string dump = console->screen_dump();
  EXPECT_EQ(dump_row(dump, 24), std::string(80, 'a'));
  EXPECT_EQ(dump_row(dump, 25), "bbbbb");
  EXPECT_EQ(console.transcript(), std::string(24, '\n') + std::string(80, 'a') + "bbbbb");
}

// }====


}  // namespace
}  // namespace vx
