// Tests of the console without a terminal: the transcript's text, reading at
// the end of input, the screen's rows.
#include "common/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/host_files.h"
#include "common/paths.h"
#include "common/test_host.h"
#include "core/drawing_commands.h"
#include "core/failure.h"

namespace vx {
namespace {

// A console whose transcript goes into a file and whose keys come from a
// pipe, holding `keys` and then its end; waits return at once.
class PipeConsole {
 public:
  explicit PipeConsole(const std::string& keys = "", bool end_at_second_read = true, bool keep_cells = true)
      : folder_(test_host::make_scratch_folder("vx_console_")),
        file_(join_path(folder_, "transcript")),
        out_(host::open_file(file_, host::OpenFor::kReplace)),
        in_(test_host::pipe_holding(keys)) {
    EXPECT_GE(out_, 0);
    Console::Options options;
    options.out_fd = out_;
    options.in_fd = in_;
    options.end_at_second_read = end_at_second_read;
    options.keep_cells = keep_cells;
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

// A console that keeps no cells (stdout no terminal, no screen file) writes
// the same transcript and knows the same cursor row: text that wraps,
// characters of several bytes, print zones, scrolling, moves.
TEST(ConsoleTranscript, WithoutCellsTheSameTranscriptAndRow) {
  PipeConsole kept, bare("", true, false);
  const std::vector<std::function<void(Console&)>> steps = {
      [](Console& c) { c.print_text(std::string(85, 'a')); },
      [](Console& c) { c.print_line("caf\xC3\xA9 \xB8"); },
      [](Console& c) { c.print_text(std::string(79, 'b') + "\xC3\xA9x"); },
      [](Console& c) { c.print_number(12); c.print_zone(); c.print_text("z"); },
      [](Console& c) { for (int i = 0; i < 30; ++i) c.print_line("scrolled"); },
      [](Console& c) { c.locate(3, 70); c.print_text(std::string(20, 'w')); },
      [](Console& c) { c.clear_screen(); c.print_line("top"); },
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i](*kept);
    steps[i](*bare);
    EXPECT_EQ(bare->cursor_row(), kept->cursor_row());
    EXPECT_EQ(bare.transcript(), kept.transcript());
  }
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


// The console model's drawing on a terminal, read back as commands
// (core/drawing_commands.h) and carried out on a grid of cells, shows the
// model's screen: what a Windows console driven through its functions shows.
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

TEST(ConsoleDrawing, CarriedOutOnAGridShowsTheModelsScreen) {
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
