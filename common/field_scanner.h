// The field scanner: the characters of a text from a position up to a
// delimiter. Positions count from 1 at the first character of the text.
#pragma once

#include <string>
#include <string_view>

namespace vx {

/// Open-ended form: the field from `position` up to, not including, the first
/// `delimiter` at or after it; `position` is left just behind the delimiter.
/// Throws Failure when no delimiter follows; the position is then unchanged.
std::string scan_field(std::string_view text, int& position, char delimiter);
/// The same, the field as a view into `text`.
std::string_view scan_field_view(std::string_view text, int& position, char delimiter);

/// Limited form: as above, but the scan gives up once the position reaches
/// 255, so a delimiter may stand at position 253 at the latest. `failed` is
/// set when the scan gave up (the field is then not meaningful).
std::string scan_field_limited(std::string_view text, int& position,
                               char delimiter, bool& failed);
/// The same, the field as a view into `text`.
std::string_view scan_field_limited_view(std::string_view text, int& position,
                                         char delimiter, bool& failed);

}  // namespace vx
