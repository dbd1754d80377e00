// Tests of the key decoding: the bytes a VT terminal sends for a key as the
// keyboard hands them to the console (a character, or NUL and the key's
// scan code).
#include "core/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::terminal {
namespace {

// The key that `bytes` decode to, and the bytes left unread behind it.
std::pair<std::string, std::string> decode(const std::string& bytes) {
  std::size_t next = 1;
  std::string key = decode_key(static_cast<unsigned char>(bytes[0]), [&] {
    return next < bytes.size() ? static_cast<unsigned char>(bytes[next++]) : -1;
  });
  return {key, bytes.substr(next)};
}

std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

TEST(Keys, SequencesAndScanCodes) {
  const struct {
    const char* name;
    std::string bytes;
    std::string key;
  } cases[] = {
      {"letter", "a", "a"},
      {"backspace key", "\x7f", "\b"},
      {"lone escape", "\x1b", "\x1b"},
      {"up", "\x1b[A", scan(72)},
      {"down", "\x1b[B", scan(80)},
      {"right", "\x1b[C", scan(77)},
      {"left", "\x1b[D", scan(75)},
      {"home", "\x1b[H", scan(71)},
      {"end", "\x1b[F", scan(79)},
      {"home, SS3", "\x1bOH", scan(71)},
      {"end, SS3", "\x1bOF", scan(79)},
      {"home, tilde", "\x1b[1~", scan(71)},
      {"home, rxvt", "\x1b[7~", scan(71)},
      {"insert", "\x1b[2~", scan(82)},
      {"delete", "\x1b[3~", scan(83)},
      {"end, tilde", "\x1b[4~", scan(79)},
      {"end, rxvt", "\x1b[8~", scan(79)},
      {"page up", "\x1b[5~", scan(73)},
      {"page down", "\x1b[6~", scan(81)},
      {"F1", "\x1bOP", scan(59)},
      {"F4", "\x1bOS", scan(62)},
      {"F1, tilde", "\x1b[11~", scan(59)},
      {"F5", "\x1b[15~", scan(63)},
      {"F6", "\x1b[17~", scan(64)},
      {"F10", "\x1b[21~", scan(68)},
      {"F11", "\x1b[23~", scan(133)},
      {"F12", "\x1b[24~", scan(134)},
      {"modified arrow", "\x1b[1;5A", scan(72)},
      {"unknown tilde", "\x1b[99~", ""},
      {"escape and another", "\x1bx", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [key, rest] = decode(c.bytes);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(rest, "");  // the whole sequence is taken
  }
}

// The terminal's answer to the cursor request, as the bytes come: keys typed
// before it are kept as typed, anything but a report is no answer.
TEST(CursorReport, AnswersAndKeysTypedAhead) {
  const struct {
    const char* name;
    std::string bytes;
    bool answered;
    int row, col;
    std::string typed;
  } cases[] = {
      {"report", "\x1b[12;40R", true, 12, 40, ""},
      {"keys typed before it", "ab\x1b[3;1R", true, 3, 1, "ab"},
      {"no answer", "", false, 0, 0, ""},
      {"keys only", "xy", false, 0, 0, "xy"},
      {"cut short", "\x1b[12;4", false, 0, 0, ""},
      {"another sequence", "\x1b[?1;2c", false, 0, 0, ""},
      {"endless", "\x1b[" + std::string(40, '1'), false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t next = 0;
    int row = 0, col = 0;
    std::string typed;
    const bool answered = read_cursor_report(
        [&] { return next < c.bytes.size() ? static_cast<unsigned char>(c.bytes[next++]) : -1; },
        row, col, typed);
    EXPECT_EQ(answered, c.answered);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(typed, c.typed);
  }
}

}  // namespace
}  // namespace vx::terminal
