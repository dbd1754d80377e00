// Pictures of the console's screen model for VX_SCREEN=path.svg or .html:
// the 80x25 cells in the DOS palette, the characters in a monospace font,
// blinking cells blinking, the cursor marked as the old console's underline.
#pragma once

#include <string>
#include <string_view>

#include "core/screen_model.h"

namespace vx {

enum class PictureFormat {
  kText,  // not a picture: the screen file's text layout
  kSvg,
  kHtml,
};

/// The format a screen file's name asks for: kSvg for a name ending in
/// ".svg", kHtml for ".html" or ".htm" (in any letter case), else kText.
PictureFormat picture_format(std::string_view path);

/// The DOS colour 0-15 (a blinking foreground 16-31 as its colour 0-15) as
/// "#rrggbb".
std::string_view dos_color(int color);

/// Size of a cell in the SVG picture, in pixels: the picture is 80 cells
/// wide and 25 high.
inline constexpr int kCellWidth = 10, kCellHeight = 20;

/// The model as a picture: a whole SVG document or HTML page.
std::string screen_picture(const ScreenModel& model, PictureFormat format);

}  // namespace vx
