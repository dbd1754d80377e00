// bat2vx: the names, the translation table, the main sequence with its input
// and deletion traps, and the start of the editor.
#include "converter/converter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/environment.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/program.h"
#include "common/text_files.h"
#include "converter/batch_translate.h"
#include "core/failure.h"
#include "core/text.h"

namespace vx {

namespace {

// The rest of `text` from the 1-based `position`; empty when it is shorter.
std::string_view from_position(std::string_view text, std::size_t position) {
  return position <= text.size() ? text.substr(position - 1) : std::string_view();
}

// True when the 1-based `position` of `text` holds `expected`.
bool holds_at(std::string_view text, std::size_t position, std::string_view expected) {
  return text.substr(std::min(position - 1, text.size())).starts_with(expected);
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(" \t", start)) != std::string_view::npos) {
    std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// The input trap's report; "Not found!" follows the "..." of the name line.
void report_not_found(Console& console) {
  console.set_color(4, 0);
  console.print_line("Not found!");
  console.set_color(7, 0);
  console.print_line("");
  console.print_line("This simple program compiles batch programs to Quessa Vorlix\xB8 PL code.");
  console.print_line("You must input a available filename.");
  console.print_line("");
  console.print_line("Usage:     bat2vx <batch filename>");
  console.print_line("Examples:  bat2vx batch.bat");
}

// The editor gets the file as one argument and shares the terminal; its
// exit status is not looked at. One that cannot be started is no failure of
// the conversion: the script is written, the user is told how to choose one.
void open_in_editor(Console& console, const std::string& file) {
  const EditorCommand editor = editor_command(environment("VISUAL"), environment("EDITOR"));
  std::vector<std::string> args = editor.args;
  args.push_back(editor_file_argument(file));
  console.before_command();
  try {
    start_program(editor.program, args);
  } catch (const Failure&) {
    console.set_color(4, 0);
    console.print_line("No editor found: set VISUAL or EDITOR to open the script.");
    console.set_color(7, 0);
    return;
  }
  console.after_shell();
}

}  // namespace

std::string output_name(const std::string& input_name) {
  if (input_name.size() < 3)
    throw Failure("output name " + input_name, "fewer than three characters");
  return input_name.substr(0, input_name.size() - 3) + "vx";
}

// The rows are tried in this order and the first that matches decides; the
// tests look at the upper-case copy, the copied text keeps its case. Only the
// named positions are looked at: "ECHO OFFLINE" is dropped like "ECHO OFF".
std::vector<std::string> translate_line(std::string_view read) {
  const std::string_view line = trim_leading_blanks(read);  // tabs stay
  const std::string upper = to_upper_ascii(line);
  const bool echo = upper.starts_with("ECHO");

  if (upper.starts_with("@")) return {};
  if (echo && holds_at(upper, 6, "OF")) return {};
  if (echo && holds_at(upper, 6, "ON")) return {};
  if (echo && holds_at(upper, 5, ".")) return {"EchoLn."};
  if (echo && holds_at(upper, 6, "%")) return {"EchoLn [cmdln]"};
  if (echo) return {"EchoLn " + std::string(from_position(line, 6))};
  if (upper.starts_with("PAUSE")) return {"EchoLn Press any key...", "Pause."};
  if (upper.starts_with("CLS")) return {"Cls."};
  if (upper.starts_with("REM")) return {"Rem " + std::string(from_position(line, 5))};
  return {"Shell " + std::string(line)};
}

Counts convert_lines(TextInput& input, TextOutput& output) {
  Counts counts;
  std::string_view line;
  while (input.next_line(line)) {
    counts.lines_read += 1;
    for (const std::string& script_line : translate_line(line)) {
      output.write_line(script_line);
      counts.lines_written += 1;
    }
  }
  return counts;
}

std::string_view without_translate_option(std::string_view tail, bool& found) {
  constexpr std::string_view kOption = "--translate";
  found = tail.size() >= kOption.size() && to_lower_ascii(tail.substr(0, kOption.size())) == kOption &&
          (tail.size() == kOption.size() || tail[kOption.size()] == ' ');
  if (!found) return tail;
  return trim_leading_blanks(tail.substr(kOption.size()));
}

bool keep_old_output(const std::string& name) {
  namespace fs = std::filesystem;
  const std::u8string utf8(name.begin(), name.end());
  const fs::path path(utf8);
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return false;
  fs::path kept = path;
  kept += u8"~";
  fs::rename(path, kept, error);
  return !error;
}

EditorCommand editor_command(const char* visual, const char* editor) {
  for (const char* value : {visual, editor}) {
    if (!value) continue;
    std::vector<std::string> words = split_words(value);
    if (words.empty()) continue;
    EditorCommand command{words.front(), {}};
    command.args.assign(words.begin() + 1, words.end());
    return command;
  }
  return {"edit", {}};
}

std::string editor_file_argument(const std::string& name) {
  return name.starts_with("-") ? "./" + name : name;
}

int run_converter(Console& console, const std::string& command_tail, std::string_view typed) {
  console.set_color(15, 0);
  console.print_line("Vorlix PL Batch Converter 1.0");
  console.set_color(7, 0);
  console.print_line("Turns a DOS batch file into a first Vorlix PL script.");
  console.print_line("");

  bool translate = false;
  const std::string_view tail = without_translate_option(command_tail, translate);
  if (translate) {
    bool found = false;
    typed = without_translate_option(typed, found);
  }

  console.print_text("Input file: ");
  const std::string input_file = file_name_from_tail(tail, "None");
  console.print_text(input_file);
  console.print_text("...");

  // Input trap: armed from opening the batch file to forming the output
  // name (a name too short to lose three characters fails here too). It
  // prints the usage and ends the program; no output file is made.
  TextInput input;
  std::string output_file;
  try {
    input.open(input_file, typed);
    console.keep_from_screen_file(input.path());
    console.set_color(2, 0);
    console.print_line("Found!");
    console.set_color(7, 0);
    console.print_text("Compiling ");
    console.print_text(input_file);
    console.print_line(" now...");
    output_file = output_name(input_file);
  } catch (const Failure& failure) {
    if (!out_of_descriptors(failure) && !input.is_open() && !typed.empty())
      report_cannot_open("bat2vx", typed, failure.reason());
    report_not_found(console);
    if (out_of_descriptors(failure)) {
      console.flush();
      report_unhandled("bat2vx", failure);
    }
    return kExitFailure;
  }

  // The old output is kept as NAME~ (the user may have corrected it), then
  // the deletion trap serves the deletion of what is left under the name
  // (normally nothing) and goes on with opening the output file.
  const std::string old_output = resolve_name(output_file, false, typed);
  const bool old_output_kept = keep_old_output(old_output);
  const bool old_output_stays = !delete_old_file(output_file, typed);

  // No trap from here on: a failure opening or writing the output file or
  // reading the batch file ends the program with the diagnostic, and what
  // was written so far stays in the output file. The file is created anew
  // (nothing that took the name after the delete is written through); an
  // old file that could not be deleted is emptied, so that the new script
  // stands alone in it.
  TextOutput output;
  output.open_new(output_file, old_output_stays, typed);
  Counts counts;
  batch::BatchTranslation translation;
  if (translate) {
    std::vector<std::string> lines;
    std::string_view line;
    while (input.next_line(line)) lines.emplace_back(line);
    counts.lines_read = static_cast<long>(lines.size());
    translation = batch::translate_batch(lines);
    for (const std::string& script_line : translation.script) output.write_line(script_line);
    counts.lines_written = static_cast<long>(translation.script.size());
  } else {
    counts = convert_lines(input, output);
  }
  output.write_line("End");
  output.close();
  input.close();

  // A count line of the report: its label, the count as the language
  // prints numbers, a line end.
  const auto print_count = [&console](const char* label, long count) {
    console.print_text(label);
    console.print_number(static_cast<float>(count));
    console.print_line("");
  };
  console.print_line("Ready!");
  print_count("Lines compiled:  ", counts.lines_read);
  print_count("Lines written:   ", counts.lines_written);
  if (translate) {
    print_count("Translated:      ", translation.translated);
    print_count("Kept as Shell:   ", translation.kept);
    console.print_line("Written to:      " + output_file);
  }
  if (old_output_kept) console.print_line("Old script kept as " + old_output + "~");

  console.print_line("Now let's run EDIT to check up errors...");
  pacing_wait(console, 2);
  // The file as it was created (its folder may be spelt otherwise on disk).
  open_in_editor(console, resolve_name(output_file, false, typed));
  pacing_wait(console, 1);
  console.print_line("Back to OS...");
  return 0;
}

}  // namespace vx
