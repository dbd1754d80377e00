// The quoting rules of the Windows command line.
#include "core/command_line.h"

namespace vx {

std::string quote_windows_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only in front of a quote: there each is doubled and
    // the quote itself escaped.
    if (c == '"') quoted.append(2 * backslashes + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, '\\');  // in front of the closing quote
  quoted.push_back('"');
  return quoted;
}

std::string windows_command_line(std::string_view program, const std::vector<std::string>& args) {
  std::string line;
  if (program.empty() || program.find_first_of(" \t") != std::string_view::npos)
    line.append("\"").append(program).append("\"");
  else
    line.append(program);
  for (const std::string& arg : args) line.append(" ").append(quote_windows_argument(arg));
  return line;
}

}  // namespace vx
