// The console model's escape sequences read back as drawing commands.
#include "core/drawing_commands.h"

namespace vx {

namespace {

constexpr char kEscape = '\x1b';

// ANSI colour numbers 0-7 as DOS ones (the mapping is its own inverse).
constexpr int kDosColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The numbers of a control sequence's parameters ("0;93;44"), at most 16;
// an empty parameter counts as 0.
struct Parameters {
  int values[16] = {};
  int count = 0;
};

// Empty text leaves `count` at 0, which the callers tell apart from a written 0: ESC [ r means the
// whole screen, ESC [ 0 r a region. Bytes that are neither digits nor ';', such as '?', are passed
// over.
Parameters parameters_of(std::string_view text) {
  Parameters p;
  if (text.empty()) return p;
  p.count = 1;
  for (char c : text) {
    if (c == ';') {
      // The cap keeps the index `count - 1` inside `values`.
      if (p.count < 16) ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.values[p.count - 1];
      // A value stops growing once it has six digits, so it stays at 999999 or below and cannot
      // overflow an int.
      if (v < 100000) v = v * 10 + (c - '0');
    }
  }
  return p;
}

void apply_sgr(const Parameters& p, DrawCommand& command) {
  if (p.count == 0) {
    command.fg = command.bg = -1;
    command.blink = false;
  }
  // Left to right, since later parameters build on earlier ones: "0;93;44" first resets, then sets
  // fg to kDosColor[3] + 8 = 14 and bg to kDosColor[4] = 1.
  for (int i = 0; i < p.count; ++i) {
    const int n = p.values[i];
    if (n == 0) {
      command.fg = command.bg = -1;
      command.blink = false;
    } else if (n == 5) command.blink = true;
    else if (n == 25) command.blink = false;
    else if (n >= 30 && n <= 37) command.fg = kDosColor[n - 30];
    else if (n == 39) command.fg = -1;
    else if (n >= 90 && n <= 97) command.fg = kDosColor[n - 90] + 8;
    else if (n >= 40 && n <= 47) command.bg = kDosColor[n - 40];
    else if (n == 49) command.bg = -1;
  }
}

// The control sequence ESC [ parameters final at the start of `bytes`.
DrawCommand control_sequence(std::string_view bytes, std::size_t& length, int fg, int bg, bool blink) {
  // Starts behind ESC and '['. Bytes from 0x20 to 0x3F belong to the parameters; the first one
  // outside that range is taken as the final byte.
  std::size_t end = 2;
  while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
         static_cast<unsigned char>(bytes[end]) < 0x40)
    ++end;
  if (end >= bytes.size()) {
    length = 0;  // the sequence goes on in bytes still to come
    return {};
  }
  length = end + 1;
  const std::string_view text = bytes.substr(2, end - 2);
  const Parameters p = parameters_of(text);
  DrawCommand command;
  switch (bytes[end]) {
    case 'm':
      command.kind = DrawCommand::Kind::kColors;
      // Begins with the colours in effect, because a sequence may change just one of them: after
      // fg 1 on bg 0, ESC [ 92 m gives 10 on 0.
      command.fg = fg;
      command.bg = bg;
      command.blink = blink;
      apply_sgr(p, command);
      break;
    case 'H':
      command.kind = DrawCommand::Kind::kMove;
      // Rows and columns count from 1, so a missing or zero parameter means 1: ESC [ H goes to the
      // top left.
      command.row = p.count >= 1 && p.values[0] > 0 ? p.values[0] : 1;
      command.col = p.count >= 2 && p.values[1] > 0 ? p.values[1] : 1;
      break;
    case 'J':
      if (p.count == 1 && p.values[0] == 2) command.kind = DrawCommand::Kind::kClear;
      break;
    case 'r':
      if (p.count == 0) {
        command.kind = DrawCommand::Kind::kWholeScreen;
      } else {
        command.kind = DrawCommand::Kind::kRegion;
        command.top = p.values[0] > 0 ? p.values[0] : 1;
        command.bottom = p.count >= 2 && p.values[1] > 0 ? p.values[1] : command.top;
      }
      break;
    // The kind stays kOther, but `length` already covers the sequence, so the caller can skip it
    // whole.
    default: break;
  }
  return command;
}

}  // namespace

DrawCommand next_draw_command(std::string_view bytes, std::size_t& length, int fg_before, int bg_before,
                              bool blink_before) {
  DrawCommand command;
  length = 1;
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEscape) {
    if (bytes.size() < 2) {
      length = 0;
      return command;
    }
    if (bytes[1] == '[') return control_sequence(bytes, length, fg_before, bg_before, blink_before);
    length = 2;  // another escape sequence: none the model writes
    return command;
  }
  if (first == '\n') command.kind = DrawCommand::Kind::kLineFeed;
  else if (first == '\r') command.kind = DrawCommand::Kind::kReturn;
  else if (first == '\a') command.kind = DrawCommand::Kind::kBell;
  // Other control bytes leave as kOther with length 1, so the caller still moves forward.
  if (first < 0x20 || first == 0x7F) return command;
  std::size_t end = 1;
  while (end < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[end]);
    if (c < 0x20 || c == 0x7F) break;
    ++end;
  }
  command.kind = DrawCommand::Kind::kText;
  // A view into `bytes`, valid no longer than the caller's buffer. Bytes from 0x80 count as text,
  // which keeps UTF-8 characters in one run.
  command.text = bytes.substr(0, end);
  length = end;
  return command;
}

}  // namespace vx
