// vxi: start-up, the line loop with its keyword dispatch, labels and GOTO,
// the end statements, the unmatched-line report and the usage handler.
#include "interpreter/interpreter.h"

#include <cstdio>

#include "checker/check_command.h"
#include "common/paths.h"
#include "core/failure.h"
#include "core/number_text.h"
#include "core/text.h"

namespace vx {

namespace {

// The keywords vxi knows, tested in the statement table's order in any
// letter case; a keyword matches when the text begins with it (REMARK is a
// comment, ENDING ends the program). A match is the statement's kind.
constexpr auto kKeywordIndex =
    index_keywords(kStatements, [](const StatementInfo& row) { return row.interpreted; });
constexpr std::size_t kNoKeyword = kStatements.size();

}  // namespace

Interpreter::Interpreter(Console& console, StatementEngine::CommandRunner run_command)
    : console_(console),
      engine_(console, variables_, kInterpreterDialect, std::move(run_command)),
      trace_(console) {}

int Interpreter::run(const std::string& script_name, std::string_view typed) {
  console_.clear_screen();
  console_.set_color(15);
  console_.print_line("Vorlix PL Interpreter 1.0");
  console_.set_color(7);
  console_.print_line("Runs .vx scripts line by line. Written by the Vorlix PL developers.");
  console_.print_line("");
  console_.print_line("");
  script_name_ = script_name;
  typed_ = typed;
  own_name_ = to_upper_ascii(script_name);
  variables_.set_builtin(VariableTable::kOwnName, "ownname", own_name_);
  variables_.set_builtin(VariableTable::kCommandLine, "cmdln", "");
  variables_.set_builtin(VariableTable::kCursorRow, "csrlin", "");

  // The usage handler is armed before the script is first opened and stays
  // armed for the whole run: every failing operation ends here.
  try {
    script_.open(script_name_, typed_);
    console_.keep_from_screen_file(script_.path());
    start_from_top();
    run_lines();
    return 0;
  } catch (const Failure& failure) {
    console_.print_line("");
    console_.print_line("Usage: vxi [vx program]");
    if (diagnostics_ && line_number() > 0) {
      report_failed_line(failure);
    } else if (out_of_descriptors(failure)) {
      report_unhandled("vxi", failure);
    } else if (diagnostics_ && script_.path().empty() && !typed_.empty()) {
      // The script itself cannot be opened: its name and why.
      report_cannot_open("vxi", typed_, failure.reason());
    }
    return kExitFailure;
  }
}

// The line loop, from next_line_ to the end of the script, an end statement
// or the line limit. It holds nothing that needs cleaning up when a failure
// passes through: where exceptions are carried by the host's script (the
// playground's first bundle), a call from a function that has to clean up
// or catch goes out of the module and back, and here that would be every
// line's.
void Interpreter::run_lines() {
  // What a line may need before it runs (the line limit, the trace,
  // csrlin, output on a terminal shown in time), tested once a line;
  // csrlin counts once a decoded statement names it. The lane of decoded
  // lines shows output in time itself, and takes none of the others.
  const bool watched = line_limit_ > 0 || trace_.on();
  const bool on_terminal = console_.output_to_terminal();
  bool lane_open = !watched && !engine_.cursor_row_read();
  bool duties = !lane_open || on_terminal;
  while (next_line_ < script_.line_count()) {
    const std::size_t index = next_line_++;
    std::int32_t code = script_.code(index);
    if (code < 0) [[unlikely]] {
      if (code == ScriptFile::kNotDecoded) {
        code = decode_line(index);
        lane_open = !watched && !engine_.cursor_row_read();
        duties = !lane_open || on_terminal;
      }
      if (code == ScriptFile::kNothingToRun) {
        if (line_limit_ > 0 && !within_line_limit()) break;
        continue;
      }
    }
    if (duties) [[unlikely]] {
      if (!line_duties(index)) break;
    }
    if (run_line(static_cast<std::size_t>(code)) == Flow::kEnd) return;
    // Lines seen before, while nothing else is due between them: in one lane.
    if (lane_open && next_line_ < script_.line_count() && script_.code(next_line_) != ScriptFile::kNotDecoded &&
        (on_terminal ? run_decoded_lines<true>() : run_decoded_lines<false>()) == Flow::kEnd)
      return;
  }
}

// Before a line is read, as the rules say: the line limit (false: reached),
// csrlin (nothing since moved the cursor; only once a statement names csrlin
// can anyone see it), the trace, and output waiting for a terminal.
bool Interpreter::line_duties(std::size_t index) {
  if (line_limit_ > 0 && !within_line_limit()) return false;
  if (engine_.cursor_row_read()) engine_.refresh_cursor_row();
  if (trace_.on()) trace_line(index);
  console_.flush_if_due();
  return true;
}

// Where the usage handler was entered from, for the user: one line on the
// diagnostics stream in the GNU form, with the checker's words where it
// foresaw the failure. The transcript stays as it was. An operation that
// names a file or a program ("start /bin/sh") is named too; the others
// (locate, set_color) add nothing the statement does not say.
void Interpreter::report_failed_line(const Failure& failure) {
  std::string_view statement;
  // The line being carried out: the one read last (a GOTO that failed to
  // open the script again had not moved on yet).
  const std::size_t current = next_line_ - 1;
  if (next_line_ > 0 && current < script_.line_count()) statement = trim_blanks(script_.line(current));
  const bool names_object = failure.operation().find(' ') != std::string::npos;
  report_on_stderr({RunEvent::Met::kFailure, static_cast<int>(line_number()), statement,
                    names_object ? failure.operation() + ": " + failure.reason() : failure.reason()});
}

// One GNU line for what the run met at the current line.
void Interpreter::report_on_stderr(RunEvent event) {
  console_.flush();
  const std::string line = run_report(script_.path(), script_check(), event);
  std::fprintf(diagnostics_, "%s\n", line.c_str());
  std::fflush(diagnostics_);
}

const ScriptCheck& Interpreter::script_check() {
  const char* text = script_.line_count() > 0 ? script_.line(0).data() : nullptr;
  if (text != checked_text_ || script_.line_count() != checked_lines_ || !checked_text_) {
    // Only the findings are reported: no symbols, no copy of the lines.
    std::vector<std::string_view> lines;
    lines.reserve(script_.line_count());
    for (std::size_t i = 0; i < script_.line_count(); ++i) lines.push_back(script_.line(i));
    check_ = check_script(lines, Symbols::kLeftOut);
    checked_text_ = text;
    checked_lines_ = script_.line_count();
  }
  return check_;
}

// Opening the script, at start-up and for every GOTO (start_from_top): the
// built-ins get their start values and the line count starts again.
void Interpreter::reset_builtins() {
  variables_.reset_value(VariableTable::kOwnName, own_name_);
  own_name_version_ = variables_.version(VariableTable::kOwnName);
  variables_.reset_value(VariableTable::kCommandLine, "");
  command_line_version_ = variables_.version(VariableTable::kCommandLine);
}

// The statement step, decoded once per line: the keyword decides; a true IF
// hands the rest of its line back here as a statement of its own, decoded
// right behind it. Returns the line's code: the index of its first
// statement, or kNothingToRun for a comment or a label line, which take no
// room (no statement of theirs is run, traced or reported).
std::int32_t Interpreter::decode_line(std::size_t index) {
  DecodedProgram& program = script_.program();
  const auto first = static_cast<std::int32_t>(program.size());
  std::string_view text = trim_blanks(script_.line(index));
  const std::size_t first_keyword = find_keyword(kKeywordIndex, text);
  if (first_keyword == static_cast<std::size_t>(Statement::kRemark) ||
      first_keyword == static_cast<std::size_t>(Statement::kLabel)) {
    script_.set_code(index, ScriptFile::kNothingToRun);
    return ScriptFile::kNothingToRun;
  }
  for (std::size_t keyword = first_keyword;; keyword = find_keyword(kKeywordIndex, text)) {
    if (keyword == kNoKeyword) {
      program.statement(program.add_statement(Statement::kRemark, text)).matched = false;
      break;
    }
    const Statement kind = static_cast<Statement>(keyword);
    const std::size_t at = engine_.decode(kind, text, statement_info(kind).operand_column - 1, program);
    if (kind != Statement::kIf || program.statement(at).fails) break;
    text = trim_blanks(program.guarded(at));
  }
  script_.set_code(index, first);
  return first;
}

// Carries out a line's statements: each true IF goes on with the next one,
// under the same line number.
Interpreter::Flow Interpreter::run_line(std::size_t first) {
  std::size_t i = first;
  const Outcome outcome = engine_.run_chain(script_.program(), i);
  if (outcome == Outcome::kNext) {
    const DecodedStatement& s = script_.program().statement(i);
    if (s.matched && !s.may_change_files) return Flow::kNext;
  }
  return after_line(outcome, i);
}

// What follows a line whose last statement (at `statement`) had `outcome`.
// A line no keyword matches ran as a comment does, and is reported.
Interpreter::Flow Interpreter::after_line(Outcome outcome, std::size_t statement) {
  switch (outcome) {
    case Outcome::kNext:
    case Outcome::kMalformed: {
      const DecodedStatement& s = script_.program().statement(statement);
      if (!s.matched) [[unlikely]] unmatched_line(s.text());
      else if (s.may_change_files && may_have_changed_files(s.kind)) [[unlikely]] script_.check_next_open();
      return Flow::kNext;
    }
    case Outcome::kEnd: return Flow::kEnd;
    case Outcome::kJump: jump(statement); return Flow::kNext;
    case Outcome::kGuarded: break;  // not returned by run_chain
  }
  return Flow::kNext;
}

// Decoded lines one after the other from next_line_, while nothing is due
// before a line (the caller knows) and the lines stay as they were read: a
// GOTO whose label was found before lands behind it at once. On a terminal
// (kOnTerminal) output that has waited is shown before each line, as
// line_duties does.
template <bool kOnTerminal>
Interpreter::Flow Interpreter::run_decoded_lines() {
  DecodedProgram& program = script_.program();
  const std::size_t count = script_.line_count();
  const std::int32_t* const codes = script_.codes();
  for (std::size_t line = next_line_; line < count;) {
    const std::int32_t code = codes[line];
    if (code < 0) [[unlikely]] {
      if (code == ScriptFile::kNotDecoded) break;
      next_line_ = ++line;  // nothing to run
      continue;
    }
    next_line_ = ++line;
    if constexpr (kOnTerminal) console_.flush_if_due();
    std::size_t i = static_cast<std::size_t>(code);
    const Outcome outcome = engine_.run_chain(program, i);
    const DecodedStatement& s = program.statement(i);
    if (outcome == Outcome::kNext && s.matched && !s.may_change_files) continue;
    if (outcome == Outcome::kJump && s.target != DecodedStatement::kNoTarget &&
        static_cast<std::size_t>(s.target) != count) {
      const auto target = static_cast<std::size_t>(s.target);
      if (!script_.reopen()) {  // read anew
        jump_opened(i, false);
        return Flow::kNext;
      }
      start_from_top();
      next_line_ = counted_from_ = line = target;
      continue;
    }
    return after_line(outcome, i);
  }
  return Flow::kNext;
}

// Whether anyone may have changed the script while a statement that may
// change files ran: it waited or ran a command. An INPUT that found its line
// waiting did neither.
bool Interpreter::may_have_changed_files(Statement kind) {
  if (kind != Statement::kInput) return true;
  const long waits = console_.input_waits();
  const bool waited = waits != input_waits_seen_;
  input_waits_seen_ = waits;
  return waited;
}

// GOTO: the script opened again, and read forward to the first line that,
// trimmed, equals the label sought; nothing is carried out on the way.
// Without such a line the run ends at the end of the script. While the
// lines are kept, the GOTO keeps where its label stands.
void Interpreter::jump(std::size_t statement) { jump_opened(statement, script_.reopen()); }

// The rest of a GOTO once the script was opened again, `kept` as reopen()
// said (false: read anew, the GOTO one of the statements read before).
void Interpreter::jump_opened(std::size_t statement, bool kept) {
  const std::string_view goto_text =
      (kept ? script_.program() : script_.program_read_before()).statement(statement).text();
  std::size_t found;
  if (kept) {
    DecodedProgram& program = script_.program();
    std::int32_t& target = program.statement(statement).target;
    if (target == DecodedStatement::kNoTarget) {
      const std::size_t line = script_.find_label(program.label(statement));
      target = static_cast<std::int32_t>(line == ScriptFile::kNoLine ? script_.line_count() : line + 1);
    }
    found = static_cast<std::size_t>(target);
  } else {
    // Read anew: the GOTO went with the text read before, its label did not.
    const std::size_t line = script_.find_label(script_.program_read_before().label(statement));
    found = line == ScriptFile::kNoLine ? script_.line_count() : line + 1;
  }
  if (found == script_.line_count() && diagnostics_) {
    // The label search read to the end: the run ends here.
    report_on_stderr({RunEvent::Met::kMissingLabel, static_cast<int>(line_number()),
                      goto_text, {}});
  }
  start_from_top();
  next_line_ = found;
  counted_from_ = found;
}

// "+ script:line: statement" for every line carried out (comments and label
// lines, which do nothing, never come here).
void Interpreter::trace_line(std::size_t index) {
  // The command tail is in upper case: the name as the file is found.
  if (trace_name_.empty()) trace_name_ = base_name(resolve_name(script_name_, false, typed_));
  std::string where = trace_name_ + ":" + std::to_string(index + 1);
  trace_.write(where, trim_blanks(script_.line(index)));
}

// The line count is a float, one added per line read since the run last
// started from a line (the top, or behind a label): exact up to 2^24 lines,
// where adding one to it no longer changes it.
float Interpreter::line_number() const {
  constexpr std::size_t kExactBelow = std::size_t{1} << 24;
  if (next_line_ < kExactBelow) return static_cast<float>(next_line_);
  float n = static_cast<float>(counted_from_);
  for (std::size_t i = counted_from_; i < next_line_ && n + 1 != n; ++i) n += 1;
  return n;
}

void Interpreter::unmatched_line(std::string_view statement_text) {
  if (diagnostics_)
    report_on_stderr({RunEvent::Met::kUnmatchedLine, static_cast<int>(line_number()), statement_text, {}});
  console_.set_color(4, 0);
  console_.print_number(line_number());
  console_.print_text(" = Error: ");
  console_.print_line(statement_text);
  console_.set_color(7, 0);
}

}  // namespace vx
