// vxc: compiles one script source file into a .coc file in one pass, top to
// bottom, reports every statement error with its line number, prints the
// summary and starts the linker on the result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/text_files.h"
#include "language/translator.h"
#include "core/failure.h"
#include "core/text.h"
#include "language/coc_format.h"
#include "language/script_check.h"

namespace vx {

/// The output name: the input name less its last two characters, then
/// "coc" (hello.vx gives hello.coc, prog.txt gives prog.tcoc). Throws
/// Failure for a name shorter than two characters.
std::string output_name_for(std::string_view input_name);

/// The linker to start: $VX_LINKER when set and not empty (a test seam that
/// also lets a user choose a linker), else the vxlk beside vxc's own file,
/// else "vxlk" (looked up on PATH).
std::string linker_program();

/// The compiler's writer on its output file.
using CocFileWriter = CocWriter<TextOutput>;

class Compiler {
 public:
  explicit Compiler(Console& console) : console_(console) {}

  /// Compiles the file named by the command tail (the input name:
  /// file_name_from_tail, "None" when blank; `typed` is the tail as typed,
  /// see resolve_name) and runs the linker.
  /// Returns the exit status: non-zero after the not-found and the fatal
  /// report, when statement errors were reported, or when the linker
  /// failed. A failure to create the output file or to write its header
  /// propagates (no handler covers it).
  int run(std::string_view command_tail, std::string_view typed = {});

 private:
  bool compile_lines(CocFileWriter& writer);
  void reserve_for_source();
  void keep_line(std::string_view line);
  void note_lines_behind_end();
  void report_findings();
  int finish_program(CocFileWriter& writer, bool ended_by_end);
  void report_statement_error(std::string_view report);
  void not_found_report();
  void fatal_report(const Failure& failure);

  Console& console_;
  std::string typed_;  // the command tail as typed
  std::string input_name_;
  std::string output_name_;
  float line_counter_ = 0;
  float error_counter_ = 0;
  std::string_view current_line_;  // of the source line last read: what reports show
  Translation translation_;  // of that line; its storage is reused
  std::string end_line_;     // the END line, kept while the lines behind it are read
  // Every line of the source, those behind END too: the script checker's
  // findings go to stderr once the last line was read.
  ScriptLines lines_;
  // The translation of each line compiled, for the checker.
  std::vector<KeptTranslation> translated_;
  TextInput source_;
  TextOutput output_;
};

}  // namespace vx
