// The manual page vorlix-diagnostics(7), made from the diagnostics
// reference: the page in man/ is this text (a test compares the two; the
// program vx_diagnostics_page in the build's tests folder prints it anew).
#pragma once

#include <string>

namespace vx {

/// The whole page, in man(7) macros.
std::string diagnostics_manual_page();

}  // namespace vx
