// The escape sequences of a VT terminal's keys, as DOS named the keys.
#include "core/key_decoder.h"

#include <cstdio>

namespace vx::terminal {

namespace {

// DOS reports such a key as two characters, a zero and then the scan code, so the result has
// length 2 and must not be handled as a C string.
std::string scan_key(int code) { return std::string(1, '\0') + static_cast<char>(code); }

}  // namespace

// Asks `next_byte` for more only after an ESC; a negative result from it means that no byte came.
// An unknown or broken-off sequence gives an empty string, while an ESC with nothing behind it is
// the Escape key itself.
std::string decode_key(int first, const std::function<int()>& next_byte) {
  if (first == 0x7f) return std::string(1, '\b');  // the backspace key
  if (first != 0x1b) return std::string(1, static_cast<char>(first));
  int second = next_byte();
  if (second < 0) return std::string(1, '\x1b');
  if (second == 'O') {  // SS3: F1 to F4, Home, End
    switch (next_byte()) {
      case 'P': return scan_key(59);
      case 'Q': return scan_key(60);
      case 'R': return scan_key(61);
      case 'S': return scan_key(62);
      case 'H': return scan_key(71);
      case 'F': return scan_key(79);
      default: return "";
    }
  }
  if (second != '[') return "";
  // CSI: parameters, then a final byte in 0x40..0x7e.
  int number = 0, c;
  // Separators such as ';' are passed over. The number matters for the final byte '~' alone, so
  // ESC [ 1 ; 5 A is still the up arrow.
  for (;;) {
    c = next_byte();
    if (c < 0) return "";
    if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    else if (c >= 0x40 && c <= 0x7e) break;
    // Capped at each step, so the next digit makes at most 10009 and a long run of digits cannot
    // overflow.
    if (number > 1000) number = 1000;
  }
  switch (c) {
    case 'A': return scan_key(72);
    case 'B': return scan_key(80);
    case 'C': return scan_key(77);
    case 'D': return scan_key(75);
    case 'H': return scan_key(71);
    case 'F': return scan_key(79);
    case '~':
      switch (number) {
        case 1: case 7: return scan_key(71);
        case 2: return scan_key(82);
        case 3: return scan_key(83);
        case 4: case 8: return scan_key(79);
        case 5: return scan_key(73);
        case 6: return scan_key(81);
        // Consecutive numbers map to consecutive scan codes: 11 to 15 give 59 to 63, and 17 to 21
        // below give 64 to 68. 16 lies in the gap and gives an empty string.
        case 11: case 12: case 13: case 14: case 15: return scan_key(59 + number - 11);
        case 17: case 18: case 19: case 20: case 21: return scan_key(64 + number - 17);
        case 23: return scan_key(133);
        case 24: return scan_key(134);
        default: return "";
      }
    default: return "";
  }
}

// Bytes before the first ESC are keys typed before the reply; they go to `typed_ahead` in order,
// so the caller can still use them. From the ESC on, bytes collect up to 'R'.
bool read_cursor_report(const std::function<int()>& next_byte, int& row, int& col,
                        std::string& typed_ahead) {
  std::string reply;
  for (int c; (c = next_byte()) >= 0;) {
    if (reply.empty() && c != 0x1b) {
      typed_ahead.push_back(static_cast<char>(c));
      continue;
    }
    reply.push_back(static_cast<char>(c));
    if (c == 'R') {
      int r = 0, k = 0;
      // Both numbers must be read before `row` and `col` are written, so a failed call leaves them
      // as they were.
      if (std::sscanf(reply.c_str(), "\x1b[%d;%dR", &r, &k) != 2) return false;
      row = r;
      col = k;
      return true;
    }
    // Bounds the wait for an 'R': the 33rd byte without one ends the attempt.
    if (reply.size() > 32) return false;
  }
  return false;
}

}  // namespace vx::terminal
