// The keys of the Windows console as the keyboard hands them to the console
// model: a character, or NUL and the DOS scan code.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/terminal.h"
#include "common/terminal_windows.h"

namespace vx::terminal {
namespace {

// Checks console_key against a table of key events, each a virtual key with a UTF-16 unit. Rows
// with a unit expect its UTF-8 bytes; rows with 0 expect the two bytes scan builds, or an empty
// string for Shift and Control alone. scan adds the NUL by count, since a literal beginning with
// NUL would convert to an empty std::string.
std::string scan(int code) { return std::string(1, '\0') + static_cast<char>(code); }

TEST(Keys, ConsoleEventsAndScanCodes) {
  const struct {
    const char* name;
    unsigned virtual_key, character;
    // A std::string rather than a char pointer, so that the comparison reaches the byte behind the
    // NUL: 72 for up, 80 for down.
    std::string key;
  } cases[] = {
      {"letter", 'A', 'a', "a"},
      {"enter", VK_RETURN, '\r', "\r"},
      {"backspace", VK_BACK, 8, "\b"},
      {"escape", VK_ESCAPE, 27, "\x1b"},
      {"umlaut", 0xDE, 0xE4, "\xC3\xA4"},
      {"euro sign", 'E', 0x20AC, "\xE2\x82\xAC"},
      {"up", VK_UP, 0, scan(72)},
      {"down", VK_DOWN, 0, scan(80)},
      {"left", VK_LEFT, 0, scan(75)},
      {"right", VK_RIGHT, 0, scan(77)},
      {"home", VK_HOME, 0, scan(71)},
      {"end", VK_END, 0, scan(79)},
      {"page up", VK_PRIOR, 0, scan(73)},
      {"page down", VK_NEXT, 0, scan(81)},
      {"insert", VK_INSERT, 0, scan(82)},
      {"delete", VK_DELETE, 0, scan(83)},
      {"F1", VK_F1, 0, scan(59)},
      {"F10", VK_F10, 0, scan(68)},
      {"F11", VK_F11, 0, scan(133)},
      {"F12", VK_F12, 0, scan(134)},
      {"shift alone", VK_SHIFT, 0, ""},
      {"control alone", VK_CONTROL, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console_key(c.virtual_key, c.character), c.key);
  }
}

}  // namespace
}  // namespace vx::terminal
