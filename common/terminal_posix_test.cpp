// The POSIX terminal's keys as read from the descriptor: a whole escape
// sequence is taken as one key (key_decoder_test.cpp has every sequence).
// Input that is no terminal: a file read ahead and given back, a pipe never
// read past what a read may take; the console over both.
#include "common/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/console.h"
#include "common/test_host.h"

namespace vx::terminal {
namespace {

TEST(TerminalInput, TakesAWholeSequenceAsOneKey) {
  const struct {
    std::string bytes, key;
  } cases[] = {
      {"a", "a"},
      {"\x1b[A", std::string("\0H", 2)},
      {"\x1b[24~", std::string(1, '\0') + static_cast<char>(134)},
      {"\x7f", "\b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const int fd = test_host::pipe_holding(c.bytes);
    std::string key, rest;
    InputState state;
    EXPECT_EQ(read_input(fd, true, 0, key, Want::kKey, state), Input::kRead);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(read_input(fd, false, 0, rest, Want::kKey, state), Input::kEnded);
    EXPECT_EQ(rest, "");
    test_host::close_descriptor(fd);
  }
}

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
  options.out_fd = test_host::null_descriptor();
  options.in_fd = fd;
  return options;
}

TEST(PlainInput, WhatAReadTakes) {
  const struct {
    const char* bytes;
    bool file;   // else a pipe
    Want want;
    const char* taken;
    long left;   // bytes left unread (a pipe) or behind the offset (a file)
  } cases[] = {
      {"ab\ncd\n", false, Want::kKey, "a", 5},
      {"ab\ncd\n", false, Want::kLine, "ab\n", 3},
      {"ab", false, Want::kLine, "ab", 0},
      {"ab\ncd\n", true, Want::kKey, "ab\ncd\n", 0},  // a file: a block
      {"ab\ncd\n", true, Want::kLine, "ab\ncd\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes) + (c.file ? " file" : " pipe"));
    InputState state;
    std::string keys;
    if (c.file) {
      InputFile file(c.bytes);
      EXPECT_EQ(read_input(file.fd(), false, -1, keys, c.want, state), Input::kRead);
      EXPECT_EQ(keys, c.taken);
      EXPECT_TRUE(state.gives_back());
      EXPECT_TRUE(give_back_input(file.fd(), 3, state));  // all but "ab\n"
      EXPECT_EQ(file.offset(), 3);
    } else {
      const int fd = test_host::pipe_holding(c.bytes);
      EXPECT_EQ(read_input(fd, false, -1, keys, c.want, state), Input::kRead);
      EXPECT_EQ(keys, c.taken);
      EXPECT_FALSE(give_back_input(fd, 1, state));
      take_served_input(fd, state);  // what was served leaves the pipe
      std::string rest(16, '\0');
      const ssize_t n = ::read(fd, rest.data(), rest.size());
      EXPECT_EQ(std::max<ssize_t>(n, 0), c.left);
      test_host::close_descriptor(fd);
    }
  }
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
}

TEST(ConsoleInput, ACommandThatReadsAPipeLeavesTheRestForTheConsole) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  const std::string keys = "one\ntwo\nthree\nfour\n";
  ASSERT_EQ(::write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  ::close(in[1]);
  Console::Options options = reading_from(in[0]);
  Console console(options);
  EXPECT_EQ(console.read_line("", false), "one");
  console.before_command();
  char taken[2];
  EXPECT_EQ(::read(in[0], taken, 2), 2);  // a command takes "tw"
  EXPECT_EQ(console.read_line("", false), "o");
  console.before_command();
  std::string rest(64, '\0');  // the next command finds the rest
  const ssize_t n = ::read(in[0], rest.data(), rest.size());
  rest.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  EXPECT_EQ(rest, "three\nfour\n");
  ::close(in[0]);
}

// A read waits (and what was printed is flushed first) only when no whole
// line is known to wait: the lines of a file or of one write to a pipe are
// read without a wait after the first, a line written later waits again.
TEST(ConsoleInput, ReadsThatMayWait) {
  const struct {
    bool file;
    const char* first;  // written before the reads
    const char* later;  // written after three reads (a pipe)
    long waits;         // after four reads
  } cases[] = {
      {true, "a\nb\nc\nd\n", "", 1},
      {false, "a\nb\nc\nd\n", "", 1},
      {false, "a\nb\nc\n", "d\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + (c.file ? " file" : " pipe"));
    std::optional<InputFile> file;
    int in[2] = {-1, -1};
    if (c.file) {
      file.emplace(c.first);
    } else {
      ASSERT_EQ(::pipe(in), 0);
      ASSERT_EQ(::write(in[1], c.first, std::strlen(c.first)), static_cast<ssize_t>(std::strlen(c.first)));
    }
    Console console(reading_from(c.file ? file->fd() : in[0]));
    for (const char* line : {"a", "b", "c"}) EXPECT_EQ(console.read_line("", false), line);
    if (!c.file) {
      ASSERT_EQ(::write(in[1], c.later, std::strlen(c.later)), static_cast<ssize_t>(std::strlen(c.later)));
      ::close(in[1]);
    }
    EXPECT_EQ(console.read_line("", false), "d");
    EXPECT_EQ(console.input_waits(), c.waits);
    if (!c.file) ::close(in[0]);
  }
}

// What is left in the pipe `fd` (its writing end closed), read to its end.
std::string rest_of_pipe(int fd) {
  std::string rest;
  char piece[256];
  ssize_t n;
  while ((n = ::read(fd, piece, sizeof piece)) > 0) rest.append(piece, static_cast<std::size_t>(n));
  return rest;
}

// The lines read from a pipe are out of it whenever another reader may come
// next: a command the program starts, a key read, whoever reads the pipe
// after the console's end. All lines come in one write, so that they wait in
// the pipe together.
TEST(ConsoleInput, LinesTakenFromAPipeAreOutOfItBeforeAnotherReads) {
  const struct {
    const char* steps;  // l: a line read, k: a key read, c: a command reads the rest
    const char* lines;  // what the line reads gave, each with "|"
    const char* left;   // what the command read, else what was left at the end
  } cases[] = {
      {"llc", "one|two|", "three\nfour\n"},
      {"ll", "one|two|", "three\nfour\n"},
      {"lkl", "one|wo|", "three\nfour\n"},
      {"lll", "one|two|three|", "four\n"},
      {"lllll", "one|two|three|four||", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const int fd = test_host::pipe_holding("one\ntwo\nthree\nfour\n");
    std::string lines, left;
    {
      Console::Options options = reading_from(fd);
      options.end_at_second_read = false;
      Console console(options);
      for (const char* step = c.steps; *step; ++step) {
        if (*step == 'l') lines += console.read_line("", false) + "|";
        if (*step == 'k') console.wait_key();
        if (*step == 'c') {
          console.before_command();
          left = rest_of_pipe(fd);
        }
      }
    }
    if (std::strchr(c.steps, 'c') == nullptr) left = rest_of_pipe(fd);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(left, c.left);
    test_host::close_descriptor(fd);
  }
}

// A program that a signal ends (SIGTERM, SIGINT, SIGHUP) takes its lines
// out of the pipe on the way, as its normal end does.
TEST(ConsoleInput, AnEndBySignalTakesTheLinesOutOfThePipe) {
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    const int fd = test_host::pipe_holding("one\ntwo\nthree\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      install_signal_handlers();
      Console console(reading_from(fd));
      const bool read = console.read_line("", false) == "one" && console.read_line("", false) == "two";
      if (read) ::kill(::getpid(), sig);
      ::_exit(read ? 0 : 3);  // not reached after the signal
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_EQ(rest_of_pipe(fd), "three\n");
    test_host::close_descriptor(fd);
  }
}

// The lines after the first of one write come from the copy of what waits
// in the pipe: each as written, without its line end (CR LF or LF), empty
// ones too, the last one without a line end as well.
TEST(ConsoleInput, LinesFromOnePipeWriteComeAsWritten) {
  const struct {
    const char* keys;
    const char* lines;  // five line reads, each with "|"
  } cases[] = {
      {"one\ntwo\nthree\nfour\nfive\n", "one|two|three|four|five|"},
      {"one\r\ntwo\r\n\r\nfour\n\n", "one|two||four||"},
      {"a\n\nc\nno line end", "a||c|no line end||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const int fd = test_host::pipe_holding(c.keys);
    Console::Options options = reading_from(fd);
    options.end_at_second_read = false;
    std::string lines;
    {
      Console console(options);
      for (int i = 0; i < 5; ++i) lines += console.read_line("", false) + "|";
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(rest_of_pipe(fd), "");
    test_host::close_descriptor(fd);
  }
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
  }
}

// }====

}  // namespace
}  // namespace vx::terminal
