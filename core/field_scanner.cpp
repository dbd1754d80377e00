// The field scanner's copying forms and its failure.
#include "core/field_scanner.h"

#include "core/failure.h"

namespace vx {

// Throws on each call; scan_field_view relies on that to leave `position` unchanged and not to
// compute with npos.
void field_scanner_detail::missing_delimiter(char delimiter) {
  throw Failure("scan_field", std::string("missing \"") + delimiter + "\"");
}

// Copies the field, so the result may outlive `text`, unlike the view form's.
std::string scan_field(std::string_view text, int& position, char delimiter) {
  return std::string(scan_field_view(text, position, delimiter));
}

std::string scan_field_limited(std::string_view text, int& position,
                               char delimiter, bool& failed) {
  return std::string(scan_field_limited_view(text, position, delimiter, failed));
}

}  // namespace vx
