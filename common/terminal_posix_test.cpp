// The POSIX terminal's keys as read from the descriptor: a whole escape
// sequence is taken as one key (key_decoder_test.cpp has every sequence).
#include "common/terminal.h"

#include <gtest/gtest.h>

#include <string>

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
    EXPECT_EQ(read_input(fd, true, 0, key), Input::kRead);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(read_input(fd, false, 0, rest), Input::kEnded);
    EXPECT_EQ(rest, "");
    test_host::close_descriptor(fd);
  }
}

}  // namespace
}  // namespace vx::terminal
