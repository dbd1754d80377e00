// Tests of the console without a terminal: the transcript's text, reading at
// the end of input, the screen's rows, and what input the console takes.
#include "common/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/failure.h"

namespace vx {
namespace {

// A console whose transcript goes into a pipe and whose keys come from
// another one, holding `keys` and then its end; waits return at once.
class PipeConsole {
 public:
  explicit PipeConsole(const std::string& keys = "", bool end_at_second_read = true) {
    EXPECT_EQ(::pipe(out_), 0);
    EXPECT_EQ(::pipe(in_), 0);
    EXPECT_EQ(::write(in_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ::close(in_[1]);
    Console::Options options;
    options.out_fd = out_[1];
    options.in_fd = in_[0];
    options.end_at_second_read = end_at_second_read;
    options.real_time = false;
    console_ = std::make_unique<Console>(options);
  }
  ~PipeConsole() {
    console_.reset();
    ::close(out_[0]);
    ::close(out_[1]);
    ::close(in_[0]);
  }
  Console& operator*() { return *console_; }
  Console* operator->() { return console_.get(); }

  // What reached the transcript so far.
  std::string transcript() {
    console_->flush();
    std::string text;
    char buffer[4096];
    while (true) {
      ::fcntl(out_[0], F_SETFL, O_NONBLOCK);
      ssize_t n = ::read(out_[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  int out_[2], in_[2];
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

// {==== Input that is no terminal: what the console takes and leaves ====

// A file of `text` opened for reading, removed when done.
class InputFile {
 public:
  explicit InputFile(const std::string& text) {
    char name[] = "/tmp/vx_console_input_XXXXXX";
    fd_ = ::mkstemp(name);
    EXPECT_GE(fd_, 0);
    ::unlink(name);
    EXPECT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::lseek(fd_, 0, SEEK_SET);
  }
  ~InputFile() { ::close(fd_); }
  int fd() const { return fd_; }
  long offset() const { return static_cast<long>(::lseek(fd_, 0, SEEK_CUR)); }

 private:
  int fd_;
};

Console::Options reading_from(int fd) {
  Console::Options options;
  options.out_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  options.in_fd = fd;
  return options;
}

TEST(ConsoleInput, AFileGetsBackWhatWasReadAhead) {
  InputFile file("one\ntwo\nthree\n");
  Console::Options options = reading_from(file.fd());
  {
    Console console(options);
    EXPECT_EQ(console.read_line("", false), "one");
    console.before_command();  // a command reads on from here
    EXPECT_EQ(file.offset(), 4);
    EXPECT_EQ(console.read_line("", false), "two");
    console.wait_key();  // takes "t"
  }  // the end gives back the rest
  EXPECT_EQ(file.offset(), 9);
  ::close(options.out_fd);
}

TEST(ConsoleInput, ACommandThatReadsLeavesTheRestForTheConsole) {
  InputFile file("one\ntwo\nthree\n");
  Console::Options options = reading_from(file.fd());
  Console console(options);
  EXPECT_EQ(console.read_line("", false), "one");
  console.before_command();
  char taken[4];
  EXPECT_EQ(::read(file.fd(), taken, 4), 4);  // the command takes "two\n"
  EXPECT_EQ(console.read_line("", false), "three");
  ::close(options.out_fd);
}

TEST(ConsoleInput, APipeKeepsWhatLiesBehindTheLine) {
  const struct {
    const char* keys;
    bool line;          // read a line (else a key)
    const char* taken;  // by the console
    const char* left;   // in the pipe
  } cases[] = {
      {"a\nb\nc\n", true, "a", "b\nc\n"},
      {"first line\r\nsecond", true, "first line", "second"},
      {"no line end", true, "no line end", ""},
      {"xy\n", false, "", "y\n"},  // a key is one byte
      {"\n\nz", true, "", "\nz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const std::string keys = c.keys;
    ASSERT_EQ(::write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    ::close(in[1]);
    Console::Options options = reading_from(in[0]);
    {
      Console console(options);
      if (c.line) EXPECT_EQ(console.read_line("", false), c.taken);
      else console.wait_key();
    }
    std::string left(64, '\0');
    const ssize_t n = ::read(in[0], left.data(), left.size());
    left.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    EXPECT_EQ(left, c.left);
    ::close(in[0]);
    ::close(options.out_fd);
  }
}

// }====

}  // namespace
}  // namespace vx
