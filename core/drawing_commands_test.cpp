// The console model's drawing read back as commands, sequence by sequence.
// (A whole drawing of the console, carried out on a grid of cells, shows
// the model's screen: common/console_test.cpp.)
#include "core/drawing_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

// The commands in `bytes`, one word each: text(...), colors(fg,bg[,blink]),
// move(r,c), region(t,b), whole, lf, cr, clear, bell, other; "more" where the
// bytes end inside a sequence.
std::string commands_of(std::string_view bytes) {
  std::string out;
  int fg = -1, bg = -1;
  bool blink = false;
  while (!bytes.empty()) {
    std::size_t length = 0;
    const DrawCommand c = next_draw_command(bytes, length, fg, bg, blink);
    if (!out.empty()) out += ' ';
    if (length == 0) return out + "more";
    using K = DrawCommand::Kind;
    switch (c.kind) {
      case K::kText: out += "text(" + std::string(c.text) + ")"; break;
      case K::kColors:
        fg = c.fg, bg = c.bg, blink = c.blink;
        out += "colors(" + std::to_string(c.fg) + "," + std::to_string(c.bg) + (c.blink ? ",blink)" : ")");
        break;
      case K::kMove: out += "move(" + std::to_string(c.row) + "," + std::to_string(c.col) + ")"; break;
      case K::kRegion: out += "region(" + std::to_string(c.top) + "," + std::to_string(c.bottom) + ")"; break;
      case K::kWholeScreen: out += "whole"; break;
      case K::kLineFeed: out += "lf"; break;
      case K::kReturn: out += "cr"; break;
      case K::kClear: out += "clear"; break;
      case K::kBell: out += "bell"; break;
      case K::kOther: out += "other"; break;
    }
    bytes.remove_prefix(length);
  }
  return out;
}

TEST(DrawCommands, EachSequenceOfTheModel) {
  const struct {
    const char* bytes;
    const char* commands;
  } cases[] = {
      // colours: ANSI numbers back to DOS ones, bright and blinking
      {"\x1b[0;93;44mhi", "colors(14,1) text(hi)"},
      {"\x1b[0;31;46m", "colors(4,3)"},
      {"\x1b[0;97;47;5m", "colors(15,7,blink)"},
      {"\x1b[0;30;40m", "colors(0,0)"},
      {"\x1b[0;91;41m\x1b[0m", "colors(12,4) colors(-1,-1)"},
      {"\x1b[m", "colors(-1,-1)"},
      {"\x1b[0;34;40m\x1b[92m", "colors(1,0) colors(10,0)"},  // later parameters on top
      // cursor, scrolling of a region, clearing
      {"\x1b[5;20Habc", "move(5,20) text(abc)"},
      {"\x1b[H\x1b[2J", "move(1,1) clear"},
      {"\x1b[3;27r\x1b[27;1H\n\x1b[r", "region(3,27) move(27,1) lf whole"},
      // control bytes; UTF-8 text in one piece
      {"\r\n\a", "cr lf bell"},
      {"gr\xC3\xBCn \xE2\x98\xBA", "text(gr\xC3\xBCn \xE2\x98\xBA)"},
      {"a\x01" "b", "text(a) other text(b)"},
      // a sequence cut short waits for the rest
      {"x\x1b", "text(x) more"},
      {"\x1b[0;93", "more"},
      {"\x1b" "7y", "other text(y)"},
      {"\x1b[?25l", "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(commands_of(c.bytes), c.commands);
  }
}

}  // namespace
}  // namespace vx
