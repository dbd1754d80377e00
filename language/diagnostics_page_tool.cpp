// vx_diagnostics_page: prints man/vorlix-diagnostics.7 as the diagnostics
// reference makes it (vx_diagnostics_page > man/vorlix-diagnostics.7).
#include <cstdio>

#include "language/diagnostic_manual.h"

int main() {
  const std::string page = vx::diagnostics_manual_page();
  std::fwrite(page.data(), 1, page.size(), stdout);
  return 0;
}
