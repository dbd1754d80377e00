// Fuzz target: `bat2vx --translate` on arbitrary batch files. The input's
// lines (LF ends a line, a CR before it is dropped) go through
// translate_batch, with these oracles:
//  - every line is counted once: translated + kept = the lines;
//  - every Shell line stands behind its REM reason (or another Shell line
//    of the same group);
//  - every other line the translation writes is a statement the compiler
//    accepts, and none ends with a blank (a compiled program would keep it,
//    vxi would not).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/translator.h"
#include "converter/batch_translate.h"
#include "fuzz/fuzz_host.h"

namespace {

constexpr const char* kTarget = "batch_translation";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vx::fuzz::as_text(data, size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string line(input.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  const vx::batch::BatchTranslation t = vx::batch::translate_batch(lines);
  if (t.translated + t.kept != static_cast<long>(lines.size()))
    vx::fuzz::oracle_failed(kTarget, "the lines translated and kept are not the lines read");
  for (std::size_t i = 0; i < t.script.size(); ++i) {
    const std::string& line = t.script[i];
    if (line.starts_with("Shell ")) {
      if (i == 0 || !(t.script[i - 1].starts_with("Shell ") || t.script[i - 1].starts_with("REM Not translated: ")))
        vx::fuzz::oracle_failed(kTarget, "a Shell line without its reason");
      continue;
    }
    if (line.starts_with("REM")) continue;
    // The batch file's own bytes may stand in a statement: what the text
    // reader would take otherwise is left out.
    if (line.find_first_of(std::string_view("\x01\r\0\x1a\n", 5)) != std::string::npos) continue;
    if (line.ends_with(" ")) vx::fuzz::oracle_failed(kTarget, "a statement with a trailing blank: " + line);
    const vx::Translation statement = vx::translate_statement(line);
    if (statement.result == vx::Translation::Result::kError || statement.result == vx::Translation::Result::kEnd)
      vx::fuzz::oracle_failed(kTarget, "a statement the compiler refuses: " + line);
  }
  return 0;
}
