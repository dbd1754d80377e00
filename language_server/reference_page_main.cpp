// vx_reference_page FILE: writes the diagnostics reference page (a build step).
#include <cstdio>
#include <fstream>

#include "language_server/reference_page.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: vx_reference_page FILE\n", stderr);
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << vx::lsp::diagnostics_reference_page();
  file.close();
  if (!file) {
    std::fprintf(stderr, "vx_reference_page: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
