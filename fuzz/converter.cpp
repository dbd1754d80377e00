// Fuzz target: the batch converter's translation. Every line of the input
// goes through translate_line, which must give what its table allows: no
// line, "EchoLn." and its kin, the two lines of PAUSE, or a Shell line that
// carries the batch line whole. Then the input as a batch file goes through
// convert_lines to a script file, which must hold exactly those lines with
// CR LF, line for line as the text reader gives them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_files.h"
#include "converter/converter.h"
#include "core/text.h"
#include "fuzz/fuzz_host.h"

namespace {

constexpr const char* kTarget = "converter";

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

void check_translation(std::string_view line) {
  const std::vector<std::string> out = vx::translate_line(line);
  const std::string_view trimmed = vx::trim_leading_blanks(line);
  if (out.size() > 2) vx::fuzz::oracle_failed(kTarget, "more than two script lines for one batch line");
  if (out.size() == 2) {
    if (out[0] != "EchoLn Press any key..." || out[1] != "Pause.")
      vx::fuzz::oracle_failed(kTarget, "two lines that are not the PAUSE pair");
    return;
  }
  if (out.empty()) {
    const std::string upper = vx::to_upper_ascii(trimmed);
    const std::string_view at_6 = upper.size() >= 7 ? std::string_view(upper).substr(5, 2) : "";
    if (!starts_with(upper, "@") && !(starts_with(upper, "ECHO") && (at_6 == "OF" || at_6 == "ON")))
      vx::fuzz::oracle_failed(kTarget, "a line dropped that is neither @ nor ECHO OFF/ON");
    return;
  }
  const std::string& s = out[0];
  if (s == "Shell " + std::string(trimmed) || s == "EchoLn." || s == "EchoLn [cmdln]" || s == "Cls." ||
      starts_with(s, "EchoLn ") || starts_with(s, "Rem "))
    return;
  vx::fuzz::oracle_failed(kTarget, "a script line outside the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = vx::fuzz::as_text(data, size);
  static const std::string batch = vx::fuzz::scratch_folder() + "/batch.bat";
  static const std::string script = vx::fuzz::scratch_folder() + "/batch.vx";
  vx::fuzz::write_file(batch, input);

  std::string expected;
  long lines = 0, written = 0;
  {
    vx::TextInput in;
    in.open(batch);
    while (!in.at_end()) {
      const std::string line = in.read_line();
      ++lines;
      check_translation(line);
      for (const std::string& s : vx::translate_line(line)) {
        expected += s + "\r\n";
        ++written;
      }
    }
  }

  vx::TextInput in;
  in.open(batch);
  vx::TextOutput out;
  out.open_output(script);
  const vx::Counts counts = vx::convert_lines(in, out);
  out.close();
  in.close();
  if (counts.lines_read != lines || counts.lines_written != written)
    vx::fuzz::oracle_failed(kTarget, "the counts differ from the lines read and written");
  std::string got;
  {
    std::FILE* f = std::fopen(script.c_str(), "rb");
    char buffer[4096];
    std::size_t n;
    while (f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) got.append(buffer, n);
    if (f) std::fclose(f);
  }
  if (got != expected) vx::fuzz::oracle_failed(kTarget, "the script file differs from the translated lines");
  return 0;
}
