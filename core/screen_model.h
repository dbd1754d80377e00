// The console's screen as it is shown: 80x25 cells, each a character and
// its colours, and the cursor. The console gives it out (Console::
// screen_model); the pictures of VX_SCREEN are drawn from it.
#pragma once

#include <array>
#include <string>

namespace vx {

inline constexpr int kScreenRows = 25, kScreenColumns = 80;

/// One cell as it is shown: its character in UTF-8 (a byte that is no
/// UTF-8 as the console's glyph for it) and its colours.
struct ShownCell {
  std::string text;
  int fg = 7, bg = 0;
};

/// The screen as it is shown; the cursor 1-based.
struct ScreenModel {
  std::array<std::array<ShownCell, kScreenColumns>, kScreenRows> cells;
  int cursor_row = 1, cursor_col = 1;
};

}  // namespace vx
