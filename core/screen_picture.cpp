// The screen model as an SVG picture or an HTML page. Both are drawn row by
// row in runs of cells that share their colours, so that a screen of mostly
// blank cells makes a small file.
#include "core/screen_picture.h"

#include <array>
#include <cstdio>

namespace vx {

namespace {

// The palette of the old console's text mode.
constexpr std::array<std::string_view, 16> kPalette{
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

constexpr int kRows = kScreenRows, kColumns = kScreenColumns;
constexpr int kBlinking = 16;  // foregrounds 16-31 blink

bool ends_with_case_blind(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

// The text of a cell with the characters XML gives a meaning escaped.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
}

bool is_blank(const ShownCell& cell) { return cell.text == " "; }

std::string number(int n) { return std::to_string(n); }

// ---- SVG ----

std::string svg(const ScreenModel& model) {
  const int width = kColumns * kCellWidth, height = kRows * kCellHeight;
  std::string out;
  out.reserve(64 * 1024);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(width) + "\" height=\"" +
         number(height) + "\" viewBox=\"0 0 " + number(width) + " " + number(height) + "\">\n";
  out += "<title>Vorlix PL screen, 80 x 25</title>\n";
  out += "<style>text{font-family:'DejaVu Sans Mono','Liberation Mono',monospace;font-size:16px;"
         "white-space:pre}</style>\n";
  // Backgrounds: one rectangle per run of cells with the same colour.
  out += "<g shape-rendering=\"crispEdges\">\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns;) {
      const int bg = model.cells[r][c].bg;
      int end = c + 1;
      while (end < kColumns && model.cells[r][end].bg == bg) ++end;
      out += "<rect x=\"" + number(c * kCellWidth) + "\" y=\"" + number(r * kCellHeight) +
             "\" width=\"" + number((end - c) * kCellWidth) + "\" height=\"" + number(kCellHeight) +
             "\" fill=\"" + std::string(dos_color(bg)) + "\"/>\n";
      c = end;
    }
  }
  out += "</g>\n";
  // Characters: one text element per run of non-blank cells with the same
  // foreground, each character placed at its cell (fonts differ in width).
  const std::string blink =
      "<animate attributeName=\"opacity\" values=\"1;0\" dur=\"1s\" calcMode=\"discrete\" "
      "repeatCount=\"indefinite\"/>";
  for (int r = 0; r < kRows; ++r) {
    const int baseline = r * kCellHeight + 15;
    for (int c = 0; c < kColumns;) {
      const ShownCell& first = model.cells[r][c];
      if (is_blank(first)) {
        ++c;
        continue;
      }
      int end = c + 1;
      while (end < kColumns && !is_blank(model.cells[r][end]) && model.cells[r][end].fg == first.fg) ++end;
      out += "<text x=\"";
      for (int i = c; i < end; ++i) {
        if (i > c) out += ' ';
        out += number(i * kCellWidth);
      }
      out += "\" y=\"" + number(baseline) + "\" fill=\"" + std::string(dos_color(first.fg)) + "\">";
      for (int i = c; i < end; ++i) append_escaped(out, model.cells[r][i].text);
      if (first.fg >= kBlinking) out += blink;
      out += "</text>\n";
      c = end;
    }
  }
  // The cursor: an underline in the colour of its cell's text, blinking.
  const ShownCell& under = model.cells[model.cursor_row - 1][model.cursor_col - 1];
  out += "<rect id=\"cursor\" x=\"" + number((model.cursor_col - 1) * kCellWidth) + "\" y=\"" +
         number(model.cursor_row * kCellHeight - 4) + "\" width=\"" + number(kCellWidth) +
         "\" height=\"3\" fill=\"" + std::string(dos_color(under.fg)) + "\">" + blink + "</rect>\n";
  out += "</svg>\n";
  return out;
}

// ---- HTML ----

std::string html(const ScreenModel& model) {
  std::string out;
  out.reserve(64 * 1024);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Vorlix PL screen, 80 x 25</title>\n<style>\n"
      "pre.screen{display:inline-block;margin:0;padding:0;font-family:'DejaVu Sans Mono',"
      "'Liberation Mono',monospace;font-size:16px;line-height:20px;background:#000000}\n"
      ".blink{animation:blink 1s steps(1,end) infinite}\n"
      ".cursor{box-shadow:inset 0 -3px currentColor}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      "</style>\n</head>\n<body>\n<pre class=\"screen\">";
  char style[96];
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns;) {
      const ShownCell& first = model.cells[r][c];
      const bool cursor_here = r + 1 == model.cursor_row && c + 1 == model.cursor_col;
      int end = c + 1;
      // The cursor's cell is a span of its own.
      while (!cursor_here && end < kColumns && model.cells[r][end].fg == first.fg &&
             model.cells[r][end].bg == first.bg &&
             !(r + 1 == model.cursor_row && end + 1 == model.cursor_col))
        ++end;
      std::string classes;
      if (first.fg >= kBlinking) classes += "blink";
      if (cursor_here) classes += classes.empty() ? "cursor" : " cursor";
      std::snprintf(style, sizeof style, "color:%s;background:%s", dos_color(first.fg).data(),
                    dos_color(first.bg).data());
      out += "<span";
      if (!classes.empty()) out += " class=\"" + classes + "\"";
      out += " style=\"";
      out += style;
      out += "\">";
      for (int i = c; i < end; ++i) append_escaped(out, model.cells[r][i].text);
      out += "</span>";
      c = end;
    }
    out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

}  // namespace

PictureFormat picture_format(std::string_view path) {
  if (ends_with_case_blind(path, ".svg")) return PictureFormat::kSvg;
  if (ends_with_case_blind(path, ".html") || ends_with_case_blind(path, ".htm")) return PictureFormat::kHtml;
  return PictureFormat::kText;
}

std::string_view dos_color(int color) { return kPalette[static_cast<std::size_t>(color & 15)]; }

std::string screen_picture(const ScreenModel& model, PictureFormat format) {
  return format == PictureFormat::kHtml ? html(model) : svg(model);
}

}  // namespace vx
