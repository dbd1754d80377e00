// bat2vx: turns a DOS batch file into a first script source file, reports
// its counts and opens the result in the editor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/text_files.h"
#include "core/text.h"

namespace vx {

/// The input name without its last three characters, then "vx" (batch.bat
/// gives batch.vx). Throws Failure when the name has fewer than three.
std::string output_name(const std::string& input_name);

/// The script lines that one batch line (as read) becomes, by the
/// translation table; none when the line is dropped.
std::vector<std::string> translate_line(std::string_view line);

struct Counts {
  long lines_read = 0;
  long lines_written = 0;  // the final "End" not included
};

/// Translates every line of `input` into `output` (without the final "End").
/// Read and write failures throw Failure.
Counts convert_lines(TextInput& input, TextOutput& output);

/// The command tail without a leading "--translate" option (any letter
/// case, then a blank or the end); `found` tells whether it was there.
std::string_view without_translate_option(std::string_view tail, bool& found);

/// Keeps an old output file as NAME~ (renamed, so that nothing is copied
/// through a link), before the new one takes the name. Only a plain file is
/// kept; an old NAME~ is replaced. True when it was kept.
bool keep_old_output(const std::string& name);

struct EditorCommand {
  std::string program;
  std::vector<std::string> args;  // before the file name
};

/// The editor from $VISUAL, else $EDITOR, else "edit" (null or blank values
/// count as unset), split on blanks and tabs into program and arguments.
EditorCommand editor_command(const char* visual, const char* editor);

/// The file name as the editor gets it: "./" put before a name that begins
/// with "-", so that it cannot be taken for an option.
std::string editor_file_argument(const std::string& name);

/// The whole program for the command tail (the input name:
/// file_name_from_tail, "None" when blank; `typed` is the tail as typed, see
/// resolve_name); returns the exit status (kExitFailure after the input
/// trap). A failure outside the traps throws.
int run_converter(Console& console, const std::string& command_tail, std::string_view typed = {});

}  // namespace vx
