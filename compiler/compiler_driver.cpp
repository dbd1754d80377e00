// vxc: start-up, the three error handlers, the line loop with its reports,
// the summary and the start of the linker.
#include "compiler/compiler_driver.h"


#include <cstdio>
#include <cstdlib>
#include <new>

#include "checker/check_command.h"
#include "common/environment.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/program.h"
#include "language/translator.h"
#include "core/text.h"
#include "language/diagnostic_reference.h"
#include "language/script_check.h"

namespace vx {

namespace {

// The .coc file's mode: read and write, less the umask.
constexpr unsigned kOutputMode = 0666;

}  // namespace

std::string output_name_for(std::string_view input_name) {
  if (input_name.size() < 2)
    throw Failure("output name of " + std::string(input_name), "name shorter than two characters");
  return std::string(input_name.substr(0, input_name.size() - 2)) + "coc";
}

std::string linker_program() {
  // VX_LINKER names the linker outright; tests point it at a stand-in.
  if (const char* chosen = environment("VX_LINKER"); chosen && *chosen) return chosen;
  const std::string linker = "vxlk" + std::string(host::executable_suffix());
  const std::string beside = join_path(program_directory(), linker);
  if (host::can_execute(beside)) return beside;
  return linker;
}

int Compiler::run(std::string_view command_tail, std::string_view typed) {
  typed_ = typed;
  console_.set_color(15, 0);
  console_.print_line("Vorlix PL Compiler 1.0");
  console_.set_color(7, 0);
  console_.print_line("Compiles .vx scripts to object code. Written by the Vorlix PL developers.");
  console_.print_line("");
  console_.print_text("Input file: ");
  input_name_ = file_name_from_tail(command_tail, "None");
  console_.print_text(input_name_);
  console_.print_text("...");

  // {==== Not-found handler: armed from opening the source to the delete
  // step. A name too short to form the output name ends here too, after
  // "Found!".
  try {
    source_.open(input_name_, typed_);
    console_.keep_from_screen_file(source_.path());
    console_.set_color(2, 0);
    console_.print_line("Found!");
    console_.set_color(7, 0);
    console_.print_text("Compiling ");
    console_.print_text(input_name_);
    console_.print_line(" now...");
    output_name_ = output_name_for(input_name_);
    line_counter_ = 0;
    error_counter_ = 0;
  } catch (const Failure& failure) {
    if (!out_of_descriptors(failure) && !source_.is_open() && !typed_.empty())
      report_cannot_open("vxc", typed_, failure.reason());
    not_found_report();
    if (out_of_descriptors(failure)) {
      console_.flush();
      report_unhandled("vxc", failure);
    }
    return kExitFailure;
  }
  // }====

  // {==== Delete handler: the old output file goes; that there was none (or
  // that it cannot go) is ignored, and the run resumes right behind.
  const bool old_output_stays = !delete_old_file(output_name_, typed_);
  // }====

  // No handler from here to the header: a failure to create or write the
  // output file reaches run_program, whose diagnostic goes to stderr. The
  // file is written beside its name and renamed over it when it is closed,
  // as the linker writes the executable: a link started meanwhile (or
  // another compiler's) never reads half a file, and nothing that took the
  // name after the delete (a link, another's file) is written through. An
  // old file that could not be deleted (a read-only folder, where nothing
  // can be renamed) is emptied and written in place instead.
  if (old_output_stays) output_.open_new(output_name_, true, typed_);
  else output_.open_replacing(output_name_, kOutputMode, false);
  pacing_wait(console_, 1);
  console_.set_color(2, 0);
  console_.print_line("Ok");
  console_.set_color(7, 0);
  CocFileWriter writer(output_);
  writer.write_header();

  // {==== Fatal handler: armed from here to the end of the run.
  try {
    const bool ended_by_end = compile_lines(writer);
    if (ended_by_end) note_lines_behind_end();
    return finish_program(writer, ended_by_end);
  } catch (const Failure& failure) {
    fatal_report(failure);
    return kExitFailure;
  }
  // }====
}

// The line loop: true when END ended it, false at the end of the source.
bool Compiler::compile_lines(CocFileWriter& writer) {
  // A view into the source's buffer: it stays valid until the next read,
  // also for the fatal handler.
  std::string_view line;
  reserve_for_source();
  while (source_.next_line(line)) {
    line_counter_ += 1;
    keep_line(line);
    const Translation& translation = compile_line(writer, line, current_line_, translation_);
    if (translated_.size() + 1 == lines_.size()) {
      if (auto kept = keep_translation(translation, line)) translated_.push_back(*kept);
    }
    if (translation.result == Translation::Result::kError)
      report_statement_error(report_text(translation.error));
    else if (translation.result == Translation::Result::kEnd)
      return true;
  }
  return false;
}

void Compiler::reserve_for_source() {
  FileStamp stamp;
  if (source_.stamp(stamp) && stamp.size > 0) lines_.expect_bytes(static_cast<std::uint64_t>(stamp.size));
}

void Compiler::keep_line(std::string_view line) {
  lines_.append(line);
  if (lines_.size() == ScriptLines::kLinesMeasured) {
    try {
      translated_.reserve(lines_.expected_lines());
    } catch (const std::bad_alloc&) {
    }
  }
}

// The lines behind END are neither compiled nor counted; the checker looks
// at them (a GOTO of vxi may reach them). A failing read there ends the look
// only.
void Compiler::note_lines_behind_end() {
  // current_line_ views the source's buffer, which reading on reuses.
  end_line_ = current_line_;
  current_line_ = end_line_;
  try {
    for (std::string_view text; source_.next_line(text);) keep_line(text);
  } catch (const Failure&) {
  }
}

// On stderr, in the GNU form with their codes, one a line and their total
// last: the statement errors the transcript reports and the checker's
// warnings about what the compiled program will do. The transcript on
// stdout stays as it is.
void Compiler::report_findings() {
  const ScriptCheck check = check_script(lines_.lines(), Symbols::kLeftOut, translated_);
  int errors = 0, warnings = 0;
  const std::string& shown = source_.path();  // the file as found, as vxi names it
  // The lines go out in blocks: stderr writes each piece it is given at once.
  std::string block;
  const auto write_block = [&block] {
    std::fwrite(block.data(), 1, block.size(), stderr);
    block.clear();
  };
  for (const Finding& finding : check.findings) {
    const DiagnosticEntry* entry = find_diagnostic(finding.code);
    if (entry && entry->concerns == Concerns::kInterpreter) continue;
    if (errors + warnings == 0) console_.flush();
    (finding.severity == Severity::kError ? errors : warnings) += 1;
    append_finding_line(block, shown, finding);
    block += '\n';
    if (block.size() >= 64 * 1024) write_block();
  }
  write_block();
  if (errors + warnings == 0) return;
  const auto count = [](int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string total = errors == 0     ? count(warnings, "warning")
                      : warnings == 0 ? count(errors, "error")
                                      : count(errors, "error") + " and " + count(warnings, "warning");
  std::fprintf(stderr, "vxc: %s\n", total.c_str());
  std::fflush(stderr);
  // Written on the terminal, the lines moved its cursor.
  if (terminal::is_terminal(2)) console_.after_shell();
}

int Compiler::finish_program(CocFileWriter& writer, bool ended_by_end) {
  report_findings();
  if (!ended_by_end) {
    console_.set_color(4, 0);
    console_.print_line("END is missing. But it's okay ;-)!");
    console_.set_color(7, 0);
  }
  // The end marker is written and the file closed before "Ready!": a write
  // error that shows only when the data reaches the disk (a full disk) then
  // gets the fatal report before any line says the program was compiled.
  writer.write_end_marker();
  output_.close();
  source_.close();
  console_.set_color(7, 0);
  console_.print_line("Ready!");
  pacing_wait(console_, 1);
  console_.print_line("Ready. Program compiled.");
  console_.print_text("Lines:  ");
  console_.print_number(line_counter_);
  console_.print_line();
  console_.print_text("Errors: ");
  console_.set_color(error_counter_ == 0 ? 2 : 4, 0);
  console_.print_number(error_counter_);
  console_.print_line();
  console_.set_color(7, 0);
  if (error_counter_ != 0) {
    console_.print_line("WARNING!!! Errors in code, object code could have some errors.");
    console_.print_line("           Check source code and compile again.");
  }
  console_.print_line("Running linker...");

  // The linker shares the console and the terminal; it is started whatever
  // the error counter says, with the output name as one argument.
  console_.before_command();
  const int linker_status = start_program(linker_program(), {output_name_});
  // An interrupted linker ends the compiler as an interrupt would: nothing
  // more is printed, and the status says so.
  if (interrupt_status(linker_status)) terminal::end_as_interrupted(linker_status - 128);
  console_.after_shell();
  return error_counter_ == 0 && linker_status == 0 ? 0 : kExitFailure;
}

void Compiler::report_statement_error(std::string_view report) {
  console_.set_color(4, 0);
  console_.print_number(line_counter_);
  console_.print_text(report);
  console_.print_line(current_line_);
  error_counter_ += 1;
  console_.set_color(7, 0);
}

void Compiler::not_found_report() {
  console_.set_color(4, 0);
  console_.print_line("Not Found.");
  console_.set_color(7, 0);
  console_.print_line("");
  console_.print_line("usage:     vxc [vorlix code]");
  console_.print_line("example:   vxc program1.vx");
}

void Compiler::fatal_report(const Failure& failure) {
  // All files are closed; the output keeps what reached it, without end
  // marker. Closing may fail again on data still buffered (a full disk); one
  // report is enough.
  source_.close();
  try {
    output_.close();
  } catch (const Failure&) {
  }
  console_.set_color(4, 0);
  console_.print_line("Fatal error, compiling braked!!!");
  console_.print_number(line_counter_);
  console_.print_zone();
  console_.print_text(": ");
  console_.print_line(current_line_);
  console_.set_color(7, 0);
  // The report does not say what failed; the diagnostic line does.
  console_.flush();
  report_unhandled("vxc", failure);
}

}  // namespace vx
