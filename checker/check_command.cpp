/*
 * Puts the script checker's findings into words, JSON and an exit status, and prints the reference
 * entry of one diagnostic code. answer_check_or_explain picks the command from argv[1]; --check
 * goes on to check_command, which reads the script, has it checked and writes the result to
 * stdout. The text listing and run_report both build their lines with append_finding_line, so a
 * finding reads the same from either. Errors go to stderr with status 2, and nullopt leaves the
 * command line to the caller.
 */
#include "checker/check_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>

#include "common/files.h"
#include "common/text_files.h"
#include "core/display_text.h"
#include "core/failure.h"
#include "core/text.h"
#include "language/diagnostic_codes.h"
#include "language/diagnostic_reference.h"

namespace vx {

std::string finding_line(std::string_view file, const Finding& finding) {
  std::string line;
  append_finding_line(line, file, finding);
  return line;
}

void append_finding_line(std::string& out, std::string_view file, const Finding& finding) {
  // The file name and the message can carry control bytes from the command line or the script, so
  // both are escaped here: a byte 0x07 in the name comes out as ^G. Callers pass them raw.
  append_terminal_safe(out, file);
  out += ':';
  out += std::to_string(finding.line);
  out += ':';
  out += std::to_string(finding.column);
  out += ": ";
  out += severity_name(finding.severity);
  out += ": ";
  append_terminal_safe(out, finding.message);
  out += " [";
  out += finding.code;
  out += ']';
}

std::string findings_json(std::string_view file, const ScriptCheck& check) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const Finding& finding : check.findings) {
    // ordered_json keeps the keys in the order written here, where plain json would sort them.
    // Message, replacement and file name pass through as_utf8 because dump() throws on a string
    // that is not valid UTF-8.
    nlohmann::ordered_json item{{"line", finding.line},
                                {"column", finding.column},
                                {"end_column", finding.end_column},
                                {"severity", severity_name(finding.severity)},
                                {"code", finding.code},
                                {"message", as_utf8(finding.message)}};
    // Without a replacement the key is absent, not null.
    if (finding.replacement) item["replacement"] = as_utf8(*finding.replacement);
    findings.push_back(std::move(item));
  }
  nlohmann::ordered_json object{{"file", as_utf8(file)}, {"findings", std::move(findings)}};
  return object.dump();
}

// Finds the event's line by binary search, which needs the findings sorted by line, then returns
// the first finding there whose code belongs to the event's kind. If none fits, a finding is made
// from the event and formatted the same way.
std::string run_report(std::string_view file, const ScriptCheck& check, const RunEvent& event) {
  // The kinds that say what vxi meets: a failure that ends the run, or a
  // statement no keyword matches.
  static constexpr Diagnostic kFailures[] = {
      Diagnostic::kMissingBracket, Diagnostic::kMissingQuote,    Diagnostic::kInputForm,
      Diagnostic::kDeclarationForm, Diagnostic::kAssignmentForm, Diagnostic::kCalculationForm,
      Diagnostic::kLinkForm,        Diagnostic::kConditionForm,  Diagnostic::kColourRange,
      Diagnostic::kCursorRange};
  // kConditionForm stands in both this list and kFailures, so a finding about a condition answers
  // either event.
  static constexpr Diagnostic kUnmatched[] = {Diagnostic::kUnknownStatement, Diagnostic::kArrowComment,
                                              Diagnostic::kBlankLine,
                                              Diagnostic::kBeepOnlyCompiled, Diagnostic::kNothingGuarded,
                                              Diagnostic::kConditionForm};
  static constexpr Diagnostic kLabels[] = {Diagnostic::kNoSuchLabel, Diagnostic::kLabelCase,
                                           Diagnostic::kMissingLabel};
  // A Finding carries its code as text, so each kind is turned into its code before comparing. The
  // arrays differ in length and are taken by reference, which keeps std::begin and std::end
  // working.
  const auto is_one_of = [](std::string_view code, auto& kinds) {
    return std::any_of(std::begin(kinds), std::end(kinds), [&](Diagnostic kind) { return code_of(kind) == code; });
  };
  using Met = RunEvent::Met;
  // The findings are in line order: those of the line lie together.
  const auto first = std::lower_bound(check.findings.begin(), check.findings.end(), event.line,
                                      [](const Finding& f, int line) { return f.line < line; });
  for (auto at = first; at != check.findings.end() && at->line == event.line; ++at) {
    const Finding& finding = *at;
    const bool fits = event.met == Met::kFailure         ? is_one_of(finding.code, kFailures)
                      : event.met == Met::kUnmatchedLine ? is_one_of(finding.code, kUnmatched)
                                                         : is_one_of(finding.code, kLabels);
    if (fits) return finding_line(file, finding);
  }
  // The event has no column, so the made finding points at column 1. The code set here stays for
  // an unmatched line; the other two cases replace it.
  Finding made{event.line, 1, 2, Severity::kError, code_of(Diagnostic::kUnknownStatement), "", std::nullopt};
  switch (event.met) {
    case Met::kFailure:
      made.code = code_of(Diagnostic::kRunFailed);
      made.message = std::string(event.statement) + " failed when it ran: " + event.reason;
      break;
    case Met::kUnmatchedLine:
      made.message = "expected a statement keyword such as ECHOLN, DEC or IF: found \"" +
                     std::string(event.statement) + "\"";
      break;
    case Met::kMissingLabel:
      made.code = code_of(Diagnostic::kNoSuchLabel);
      made.message = "expected a label that a line defines: " + std::string(event.statement) +
                     " finds none, so the run ends here without a word";
      break;
  }
  return finding_line(file, made);
}

namespace {
// A paragraph broken at blanks into lines of at most 78 characters.
std::string paragraph(std::string_view text) {
  std::string out;
  while (text.size() > 78) {
    // A blank at index 78 still counts, as the line before it then holds exactly 78 characters. A
    // word longer than that is not split: the line runs on to the next blank or to the end of the
    // text.
    std::size_t blank = text.rfind(' ', 78);
    if (blank == std::string_view::npos || blank == 0) blank = std::min(text.find(' '), text.size());
    out.append(text.substr(0, blank)).push_back('\n');
    // The blank at the break is dropped. With no blank left, blank + 1 would pass the end, which
    // remove_prefix does not allow, hence the min.
    text.remove_prefix(std::min(blank + 1, text.size()));
  }
  out.append(text).push_back('\n');
  return out;
}
}  // namespace

std::string explanation_text(std::string_view code) {
  const DiagnosticEntry* entry = find_diagnostic(code);
  // The empty string is how the caller learns that the code is unknown.
  if (!entry) return {};
  std::string text = std::string(entry->code) + " (" + std::string(severity_name(entry->severity)) +
                     "): " + std::string(entry->title) + "\n\n" + paragraph(entry->meaning) + "\nFor example:\n";
  std::string_view example = entry->example;
  while (!example.empty()) {
    // With no line end left, find gives npos and min turns it into the rest of the text, so a last
    // line without '\n' is printed too.
    const std::size_t end = std::min(example.find('\n'), example.size());
    text += "    " + std::string(example.substr(0, end)) + "\n";
    example.remove_prefix(std::min(end + 1, example.size()));
  }
  text += "\n" + paragraph("Why: " + std::string(entry->why)) + "\n" + paragraph("Fix: " + std::string(entry->fix));
  return text;
}

namespace {

void write_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The script's lines as the text reader gives them; false when it cannot be
// read, after one line on stderr.
bool read_script(std::string_view program, const std::string& name, std::string_view typed, ScriptLines& lines) {
  try {
    TextInput input;
    input.open(name, typed);
    // The size is passed on only when it is above zero, so the cast to unsigned never meets a
    // negative one.
    if (FileStamp stamp; input.stamp(stamp) && stamp.size > 0)
      lines.expect_bytes(static_cast<std::uint64_t>(stamp.size));
    for (std::string_view line; input.next_line(line);) lines.append(line);
    return true;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "%.*s: %s: %s\n", static_cast<int>(program.size()), program.data(),
                 terminal_safe(typed.empty() ? name : typed).c_str(), terminal_safe(failure.reason()).c_str());
    return false;
  }
}

int check_command(std::string_view program, int argc, char** argv) {
  int first = 2;
  bool json = false;
  // The option counts only directly after --check; anywhere later it is part of the file name.
  if (first < argc && std::strcmp(argv[first], "--format=json") == 0) {
    json = true;
    ++first;
  }
  // The rest of the command line is the file name, as for a run.
  const std::string tail = command_tail(argc - first + 1, argv + first - 1);
  // Both calls get the word before the name as their element 0, where a program name would stand.
  // For `vxc --check --format=json a.vx`, first is 3, so they see two words: --format=json and
  // a.vx.
  const std::string typed = typed_tail(argc - first + 1, argv + first - 1);
  if (typed.empty()) {
    std::fprintf(stderr, "%.*s: --check needs the script's name: %.*s --check [--format=json] SCRIPT.vx\n",
                 static_cast<int>(program.size()), program.data(), static_cast<int>(program.size()), program.data());
    return 2;
  }
  ScriptLines lines;
  if (!read_script(program, file_name_from_tail(tail), typed, lines)) return 2;
  const ScriptCheck check = check_script(lines.lines(), Symbols::kLeftOut);
  if (json) {
    write_out(findings_json(typed, check));
    write_out("\n");
  } else {
    std::string block;
    for (const Finding& finding : check.findings) {
      append_finding_line(block, typed, finding);
      block += '\n';
      // Writing out at 64 KiB keeps the block from growing with the number of findings.
      if (block.size() >= 64 * 1024) {
        write_out(block);
        block.clear();
      }
    }
    write_out(block);
  }
  std::fflush(stdout);
  // Severity plays no part: a single warning gives 1 as well.
  return check.findings.empty() ? 0 : 1;
}

}  // namespace

std::optional<int> answer_check_or_explain(std::string_view program, int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  if (std::strcmp(argv[1], "--check") == 0) {
    try {
      // read_script catches only Failure, so running out of memory while reading, checking or
      // formatting ends up in the handler below.
      return check_command(program, argc, argv);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%.*s: out of memory\n", static_cast<int>(program.size()), program.data());
      return 2;
    }
  }
  if (program == "vxc" && std::strcmp(argv[1], "--explain") == 0) {
    // Exactly one word may follow, unlike --check, which takes the rest of the line as a name.
    if (argc != 3) {
      std::fprintf(stderr, "vxc: --explain takes one code: vxc --explain VXnnnn\n");
      return 2;
    }
    const std::string text = explanation_text(argv[2]);
    if (text.empty()) {
      std::fprintf(stderr, "vxc: %s: no such diagnostic code (man 7 vorlix-diagnostics lists them)\n",
                   terminal_safe(argv[2]).c_str());
      return 2;
    }
    write_out(text);
    std::fflush(stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace vx
