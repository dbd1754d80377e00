// The diagnostics reference as one HTML page, an anchor for each code
// (#VX0101), for the links of the language server's diagnostics. The build
// writes it (share/doc/vorlix/diagnostics.html), and the package carries it.
#pragma once

#include <string>

namespace vx::lsp {

/// The page, from the diagnostics reference table.
std::string diagnostics_reference_page();

/// The file: address of a path ("/usr/x y" -> "file:///usr/x%20y").
std::string file_address(const std::string& path);

}  // namespace vx::lsp
