// The console model's drawing, taken apart again: the model draws its
// changes with a few escape sequences (colours, cursor moves, a scrolled
// region, clearing). A console that is driven through its own functions
// instead (Windows: attributes, cursor position, fills and scrolling of a
// part of the screen buffer, the one way that works on every console there,
// Wine's included) reads the same bytes as these commands. A pure piece,
// tested on every host.
#pragma once

#include <cstddef>
#include <string_view>

namespace vx {

struct DrawCommand {
  enum class Kind {
    kText,       // `text`: characters (UTF-8) for the cells from the cursor on
    kColors,     // `fg` 0-15 and `bg` 0-7 in DOS numbers, -1 for the console's own; `blink`
    kMove,       // cursor to `row`, `col` (1-based, of the visible screen)
    kRegion,     // scrolling limited to the rows `top` to `bottom` (1-based)
    kWholeScreen,  // scrolling over the whole screen again
    kLineFeed,   // next row; at the region's bottom row the region scrolls up by one
    kReturn,     // column 1
    kClear,      // the visible screen blanked in the current colours
    kBell,
    kOther,      // a sequence of no meaning here, skipped
  };
  Kind kind = Kind::kOther;
  std::string_view text;
  int fg = -1, bg = -1;
  bool blink = false;
  int row = 1, col = 1;        // kMove
  int top = 1, bottom = 1;     // kRegion
};

/// The first command in `bytes` (not empty), and in `length` the bytes it
/// takes; a text command runs up to the next control byte. 0 in `length`
/// when `bytes` ends inside an escape sequence: the rest is to come.
/// Colours after a kColors command are those its sequence leaves: SGR 0
/// resets to the console's own (-1) and later parameters set on top of that;
/// `fg_before`, `bg_before` and `blink_before` are the colours in effect
/// before the sequence.
DrawCommand next_draw_command(std::string_view bytes, std::size_t& length, int fg_before = -1,
                              int bg_before = -1, bool blink_before = false);

}  // namespace vx
