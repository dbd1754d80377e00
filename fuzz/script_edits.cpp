// Fuzz target: the checker and the server's requests on a script being
// edited. The input is a script, then after a 0xFF byte a list of edits, each
// four bytes (start line, start character, end line, end character) and a
// text up to the next 0xFF. After every edit the script is checked anew and
// every request that takes a place is asked there; the checker's findings
// and symbols must lie on the script's lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "language_server/features.h"

namespace {

using namespace vx::lsp;

void check_places(const TextDocument& text, const ScriptIndex& index) {
  const int lines = static_cast<int>(text.lines().size());
  for (const vx::Finding& f : index.check().findings)
    if (f.line < 1 || f.line > lines || f.column < 1 || f.end_column < f.column) {
      std::fprintf(stderr, "a finding off the script: line %d column %d-%d of %d lines\n", f.line, f.column,
                   f.end_column, lines);
      std::abort();
    }
  for (const vx::ScriptSymbol& s : index.check().symbols)
    if (s.line < 1 || s.line > lines || s.column < 1 || s.end_column < s.column) {
      std::fprintf(stderr, "a symbol off the script: line %d\n", s.line);
      std::abort();
    }
}

void ask_everything(const TextDocument& text, Position at) {
  const std::string uri = "file:///f.vx";
  const ScriptIndex index(text.lines());
  check_places(text, index);
  for (PositionEncoding encoding : {PositionEncoding::kUtf16, PositionEncoding::kUtf8}) {
    const ScriptView view{uri, text, index, encoding};
    diagnostics(view, "file:///r.html");
    code_actions(view, {at, at}, "");
    completion(view, at, true);
    hover(view, at);
    definition(view, at);
    references(view, at, true);
    prepare_rename(view, at);
    try {
      rename(view, at, "x");
    } catch (const RequestFailed&) {
    }
    document_symbols(view);
    folding_ranges(view);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\xFF');
  TextDocument text(input.substr(0, end), 1);
  ask_everything(text, {0, 0});
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  while (input.size() >= 4) {
    const auto byte = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(input[i])) - 8; };
    const Range range{{byte(0), byte(1)}, {byte(2), byte(3)}};
    input.remove_prefix(4);
    const std::size_t stop = input.find('\xFF');
    text.replace(range, input.substr(0, stop), PositionEncoding::kUtf16);
    input.remove_prefix(stop == std::string_view::npos ? input.size() : stop + 1);
    ask_everything(text, range.start);
  }
  return 0;
}
