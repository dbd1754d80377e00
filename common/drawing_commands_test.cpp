// The console model's drawing read back as commands: each sequence the model
// writes, and a whole drawing carried out on a grid of cells, which then
// shows what the model holds.
#include "common/drawing_commands.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/console.h"
#include "common/host_files.h"
#include "common/shell_files.h"
#include "common/test_host.h"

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

// A screen of 80x25 cells that carries out the commands, as the Windows
// console does through its functions.
class Grid {
 public:
  struct Cell {
    char ch = ' ';
    int fg = 7, bg = 0;
  };
  void draw(std::string_view bytes) {
    while (!bytes.empty()) {
      std::size_t length = 0;
      const DrawCommand c = next_draw_command(bytes, length, fg_, bg_, false);
      ASSERT_GT(length, 0u) << "a drawing that ends inside a sequence";
      using K = DrawCommand::Kind;
      switch (c.kind) {
        case K::kText:
          for (char ch : c.text) {
            if (col_ <= 80) cells_[row_ - 1][col_ - 1] = {ch, colour(fg_, 7), colour(bg_, 0)};
            ++col_;
          }
          break;
        case K::kColors: fg_ = c.fg, bg_ = c.bg; break;
        case K::kMove: row_ = c.row, col_ = c.col; break;
        case K::kRegion: top_ = c.top, bottom_ = c.bottom; break;
        case K::kWholeScreen: top_ = 1, bottom_ = 25; break;
        case K::kLineFeed:
          if (row_ == bottom_) {
            for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
            cells_[bottom_ - 1].fill({' ', colour(fg_, 7), colour(bg_, 0)});
          } else if (row_ < 25) {
            ++row_;
          }
          break;
        case K::kReturn: col_ = 1; break;
        case K::kClear:
          for (auto& row : cells_) row.fill({' ', colour(fg_, 7), colour(bg_, 0)});
          break;
        default: break;
      }
      bytes.remove_prefix(length);
    }
  }
  // The grid in the first 75 lines of the VX_SCREEN layout, and the cursor.
  std::string dump() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& row : cells_) {
      for (const Cell& cell : row) out += cell.ch;
      out += '\n';
    }
    for (const auto& row : cells_) {
      for (const Cell& cell : row) out += kDigits[cell.fg];
      out += '\n';
    }
    for (const auto& row : cells_) {
      for (const Cell& cell : row) out += static_cast<char>('0' + cell.bg);
      out += '\n';
    }
    return out + "cursor " + std::to_string(row_) + " " + std::to_string(col_) + "\n";
  }

 private:
  static int colour(int c, int own) { return c < 0 ? own : c; }
  std::array<std::array<Cell, 80>, 25> cells_;
  int row_ = 1, col_ = 1, fg_ = -1, bg_ = -1, top_ = 1, bottom_ = 25;
};

TEST(DrawCommands, TheModelsDrawingShowsItsScreen) {
  const std::string folder = test_host::make_scratch_folder("vx_drawing_");
  const std::string file = join_path(folder, "drawing");
  const int out = host::open_file(file, host::OpenFor::kReplace);
  ASSERT_GE(out, 0);
  std::string screen;
  {
    Console::Options options;
    options.terminal_output = true;
    options.out_fd = out;
    options.in_fd = test_host::null_descriptor();
    options.real_time = false;
    Console console(options);
    console.set_color(14, 1);
    console.clear_screen();  // blue, and the cursor known without asking
    console.print_line("yellow on blue");
    console.set_color(10, 0);
    console.locate(5, 20);
    console.print_text("green at 5,20");
    console.set_color(7, 4);
    console.locate(24, 75);
    console.print_text("wraps past column 80 and scrolls");  // the region scrolls
    console.print_line();
    console.print_line("last row");  // and once more
    console.set_color(15, 2);
    console.locate(25, 80);
    console.print_text("Z");  // the last cell: a scroll, nothing beyond
    console.locate(12, 1);
    console.print_text("here");
    console.flush();
    screen = console.screen_dump();
    console.finish();
    test_host::close_descriptor(options.in_fd);
  }
  host::close_file(out);
  std::ifstream in(file, std::ios::binary);
  const std::string drawing(std::istreambuf_iterator<char>(in), {});
  Grid grid;
  grid.draw(drawing);
  EXPECT_EQ(grid.dump(), screen);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace vx
