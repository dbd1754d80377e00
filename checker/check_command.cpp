#include "checker/check_command.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "common/display_text.h"
#include "common/text_files.h"
#include "core/failure.h"
#include "core/text.h"
#include "language/diagnostic_reference.h"

namespace vx {

std::string finding_line(std::string_view file, const Finding& finding) {
  return terminal_safe(file) + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
         std::string(severity_name(finding.severity)) + ": " + terminal_safe(finding.message) + " [" +
         std::string(finding.code) + "]";
}

std::string findings_json(std::string_view file, const ScriptCheck& check) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const Finding& finding : check.findings) {
    nlohmann::ordered_json item{{"line", finding.line},
                                {"column", finding.column},
                                {"end_column", finding.end_column},
                                {"severity", severity_name(finding.severity)},
                                {"code", finding.code},
                                {"message", as_utf8(finding.message)}};
    if (finding.replacement) item["replacement"] = as_utf8(*finding.replacement);
    findings.push_back(std::move(item));
  }
  nlohmann::ordered_json object{{"file", as_utf8(file)}, {"findings", std::move(findings)}};
  return object.dump();
}

std::string explanation_text(std::string_view code) {
  const DiagnosticEntry* entry = find_diagnostic(code);
  if (!entry) return {};
  std::string text = std::string(entry->code) + " (" + std::string(severity_name(entry->severity)) +
                     "): " + std::string(entry->title) + "\n\n" + std::string(entry->meaning) + "\n\nFor example:\n";
  std::string_view example = entry->example;
  while (!example.empty()) {
    const std::size_t end = std::min(example.find('\n'), example.size());
    text += "    " + std::string(example.substr(0, end)) + "\n";
    example.remove_prefix(std::min(end + 1, example.size()));
  }
  text += "\nWhy: " + std::string(entry->why) + "\n\nFix: " + std::string(entry->fix) + "\n";
  return text;
}

namespace {

void write_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The script's lines as the text reader gives them; false when it cannot be
// read, after one line on stderr.
bool read_script(std::string_view program, const std::string& name, std::string_view typed,
                 std::vector<std::string>& lines) {
  try {
    TextInput input;
    input.open(name, typed);
    for (std::string_view line; input.next_line(line);) lines.emplace_back(line);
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
  if (first < argc && std::strcmp(argv[first], "--format=json") == 0) {
    json = true;
    ++first;
  }
  // The rest of the command line is the file name, as for a run.
  const std::string tail = command_tail(argc - first + 1, argv + first - 1);
  const std::string typed = typed_tail(argc - first + 1, argv + first - 1);
  std::vector<std::string> lines;
  if (!read_script(program, file_name_from_tail(tail), typed, lines)) return 2;
  const ScriptCheck check = check_script(lines);
  if (json) {
    write_out(findings_json(typed, check));
    write_out("\n");
  } else {
    for (const Finding& finding : check.findings) {
      write_out(finding_line(typed, finding));
      write_out("\n");
    }
  }
  std::fflush(stdout);
  return check.findings.empty() ? 0 : 1;
}

}  // namespace

std::optional<int> answer_check_or_explain(std::string_view program, int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  if (std::strcmp(argv[1], "--check") == 0) return check_command(program, argc, argv);
  if (program == "vxc" && std::strcmp(argv[1], "--explain") == 0 && argc == 3) {
    const std::string text = explanation_text(argv[2]);
    if (text.empty()) {
      std::fprintf(stderr, "vxc: %s: no such diagnostic code (they run VX0101, VX0201, ...)\n",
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
