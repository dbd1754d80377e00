// vx_fuzz_seed_code SOURCE: writes the code section that the compiler makes
// of a script source file to stdout (the records and markers behind the six
// header lines), a seed for the runtime records target. Statement errors are
// passed over as the compiler passes them over.
#include <cstdio>
#include <string>
#include <string_view>

#include "common/text_files.h"
#include "core/failure.h"
#include "language/coc_format.h"
#include "language/translator.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vx_fuzz_seed_code SOURCE\n");
    return 2;
  }
  try {
    vx::TextInput source;
    source.open(argv[1]);
    vx::StringOutput out;
    vx::CocWriter<vx::StringOutput> writer(out);
    std::string_view current_line;
    for (std::string_view line; source.next_line(line);)
      if (vx::compile_line(writer, line, current_line).result == vx::Translation::Result::kEnd) break;
    writer.write_end_marker();
    std::fwrite(out.bytes().data(), 1, out.bytes().size(), stdout);
  } catch (const vx::Failure& failure) {
    std::fprintf(stderr, "vx_fuzz_seed_code: %s\n", failure.what());
    return 1;
  }
  return 0;
}
