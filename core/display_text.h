// How text that came from a script or a file is shown: a byte from 0x80 that
// is no part of a valid UTF-8 sequence stands for its code page 850
// character, as the console shows it (core/glyphs.h). For messages on stderr (diagnostics,
// reports, trace lines, warnings) control bytes are shown as ^X too, so that
// a script's bytes cannot act on the user's terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

/// The length of the valid UTF-8 sequence at text[index], or 1 when the
/// bytes there are none (a single byte, ASCII or not).
std::size_t utf8_sequence_length(std::string_view text, std::size_t index);

/// The code page 850 character of a byte from 0x80, in UTF-8.
std::string_view code_page_850(unsigned char byte);

/// `text` as valid UTF-8: every byte that is no part of a valid sequence as
/// its code page 850 character; control bytes unchanged.
std::string as_utf8(std::string_view text);

/// `text` safe for a terminal: as as_utf8, and every control byte (0x00 to
/// 0x1F, 0x7F) as "^" and a letter: ESC as ^[, tab as ^I, DEL as ^?.
std::string terminal_safe(std::string_view text);
/// The same, appended to `out`.
void append_terminal_safe(std::string& out, std::string_view text);

}  // namespace vx
