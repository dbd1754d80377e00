// Screen pictures: which names ask for one, and what the pictures mark.
#include "core/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

// Checks the choice of format by file name, the colour lookup, and the SVG and HTML pictures of
// one small screen. Both picture tests draw the same model from model_with_text and search the
// output for exact pieces of markup, so a change in attribute order or spacing fails them too.
TEST(PictureFormat, ByTheNamesEnding) {
  const struct {
    const char* path;
    PictureFormat format;
  } cases[] = {
      {"screen.svg", PictureFormat::kSvg},
      {"/tmp/SHOT.SVG", PictureFormat::kSvg},
      {"page.html", PictureFormat::kHtml},
      {"page.HTM", PictureFormat::kHtml},
      // Anything else keeps the text layout the tests compare.
      {"screen", PictureFormat::kText},
      {"screen.txt", PictureFormat::kText},
      {"svg", PictureFormat::kText},
      {".svg.txt", PictureFormat::kText},
      {"", PictureFormat::kText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(picture_format(c.path), c.format);
  }
}

TEST(DosColor, PaletteAndBlinkingColours) {
  EXPECT_EQ(dos_color(0), "#000000");
  EXPECT_EQ(dos_color(1), "#0000aa");
  EXPECT_EQ(dos_color(6), "#aa5500");
  EXPECT_EQ(dos_color(14), "#ffff55");
  // The lookup keeps the low four bits: 30 & 15 is 14.
  EXPECT_EQ(dos_color(30), "#ffff55");  // 14 blinking
}

ScreenModel model_with_text() {
  ScreenModel model;
  // A new cell's text is empty, and the SVG drawing skips only cells holding exactly one blank, so
  // each is filled first.
  for (auto& row : model.cells)
    for (auto& cell : row) cell.text = " ";
  // 28 is 16 for blinking plus colour 12, #ff5555.
  model.cells[0][0] = {"<", 28, 1};  // blinking light red on blue
  model.cells[0][1] = {"é", 7, 0};
  // The cursor counts from 1, so this is the bottom right cell.
  model.cursor_row = 25;
  model.cursor_col = 80;
  return model;
}

TEST(ScreenPicture, SvgEscapesBlinksAndMarksTheCursor) {
  const std::string svg = screen_picture(model_with_text(), PictureFormat::kSvg);
  EXPECT_NE(svg.find("width=\"800\" height=\"500\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#ff5555\">&lt;<animate"), std::string::npos);
  EXPECT_NE(svg.find(">é</text>"), std::string::npos);
  // x is (80 - 1) * 10 and y is 25 * 20 - 4, the underline near the cell's lower edge.
  EXPECT_NE(svg.find("<rect id=\"cursor\" x=\"790\" y=\"496\""), std::string::npos);
}

TEST(ScreenPicture, HtmlHasTwentyFiveRowsAndTheCursor) {
  const std::string html = screen_picture(model_with_text(), PictureFormat::kHtml);
  const auto start = html.find("<pre class=\"screen\">"), end = html.find("</pre>");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string screen = html.substr(start, end - start);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25);
  EXPECT_NE(screen.find("<span class=\"blink\" style=\"color:#ff5555;background:#0000aa\">&lt;</span>"),
            std::string::npos);
  // The blanks before it have the same colours, yet the cursor's cell gets its own span; the
  // newline behind it ends the last row.
  EXPECT_NE(screen.find("<span class=\"cursor\" style=\"color:#aaaaaa;background:#000000\"> </span>\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vx
