// vxls: the language server of Vorlix PL scripts, on stdin and stdout.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/program_info.h"
#include "common/files.h"
#include "common/paths.h"
#include "language_server/reference_page.h"
#include "language_server/stdio_server.h"

int main(int argc, char** argv) {
  if (auto status = vx::answer_help_or_version("vxls", argc, argv)) return *status;
  // Editors start servers with --stdio: that is the only way this one talks.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stdio") != 0) {
      std::fprintf(stderr, "vxls: unknown argument %s (see vxls --help)\n", argv[i]);
      return 2;
    }
  }
  vx::reopen_closed_standard_streams();
  std::signal(SIGPIPE, SIG_IGN);  // a client gone shows as a failed write

  // The diagnostics reference installed beside the programs: bin/../share.
  vx::lsp::ServerOptions options;
  std::error_code error;
  const std::filesystem::path page = std::filesystem::weakly_canonical(
      std::filesystem::path(vx::program_directory()) / ".." / "share/doc/vorlix/diagnostics.html", error);
  if (!error && std::filesystem::is_regular_file(page, error)) options.reference_address = vx::lsp::file_address(page.string());

  try {
    vx::lsp::LanguageServer server(std::move(options));
    return vx::lsp::serve(server, 0, 1);
  } catch (const std::exception& failure) {  // out of memory outside any request
    std::fprintf(stderr, "vxls: %s\n", failure.what());
    return 1;
  }
}
