// The script checker: the mistakes a whole script holds, found before it
// runs. Pure: the script's lines in, findings and symbols out; no console,
// no files. vxc and vxi report with it (on stderr, and alone with --check),
// the language server and the playground show its findings as they are
// typed. Every code it gives has its entry in the diagnostics reference
// (language/diagnostic_reference.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/translator.h"

namespace vx {

enum class Severity : std::uint8_t { kError, kWarning, kNote };

struct Finding {
  int line;               // from 1
  int column;             // from 1, in characters of the line as written (a valid UTF-8
                          // sequence is one character, any other byte one character)
  int end_column;         // one past the last character the finding marks (>= column)
  Severity severity;
  std::string_view code;  // "VX0001"...: stable; its entry is in the diagnostics reference table
  std::string message;    // one line; script bytes raw (whoever prints escapes them)
  std::optional<std::string> replacement;  // suggested text for [column, end_column) of line
};

struct ScriptSymbol {      // what editors need for definition, references, rename, outline
  enum class Kind : std::uint8_t { kLabel, kVariable };
  Kind kind;
  std::string name;        // a label without its '%', a variable without its brackets, as written
  int line, column, end_column;  // the name's place (same counting as Finding)
  bool definition;         // the label's line, or the variable's DEC
};

struct ScriptCheck {
  std::vector<Finding> findings;     // in line order
  std::vector<ScriptSymbol> symbols; // in line order; none when Symbols::kLeftOut
};

/// A script's lines one after the other in one buffer, as the text reader
/// gives them: what check_script takes, without a string for each line.
class ScriptLines {
 public:
  /// Room for a source of `bytes` bytes: the text's at once, the lines'
  /// once the first lines tell how long a line is (a file of a few long
  /// lines reserves no room for many). Room that cannot be had is left to
  /// growth.
  void expect_bytes(std::uint64_t bytes);
  void append(std::string_view line);
  std::span<const std::string_view> lines() const { return lines_; }
  std::size_t size() const { return lines_.size(); }
  /// The lines the room was taken for (0 before it was): for arrays kept
  /// beside, one entry a line.
  std::size_t expected_lines() const { return expected_lines_; }

  static constexpr std::size_t kLinesMeasured = 1024;

 private:
  std::string text_;
  std::vector<std::string_view> lines_;  // views into text_
  std::uint64_t expected_bytes_ = 0;
  std::size_t expected_lines_ = 0;
};

/// Whether a check gathers the symbols: editors need them, a run or a
/// compile reports the findings only.
enum class Symbols : bool { kLeftOut, kGathered };

/// `lines` as the text reader gives them (line ends removed). `translated`:
/// vxc's translations of the first lines (one for each, in order), which the
/// checker takes rather than translate those lines again.
ScriptCheck check_script(std::span<const std::string_view> lines, Symbols symbols = Symbols::kGathered,
                         std::span<const KeptTranslation> translated = {});
ScriptCheck check_script(const std::vector<std::string>& lines, Symbols symbols = Symbols::kGathered);

/// "error", "warning" or "note".
std::string_view severity_name(Severity severity);

}  // namespace vx
