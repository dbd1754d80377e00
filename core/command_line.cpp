// The quoting rules of the Windows command line.
#include "core/command_line.h"

namespace vx {

// Joins a program name and its arguments into one line and splits such a line again, keeping no
// state between calls. windows_command_line passes each argument through quote_windows_argument,
// whose escapes split_windows_command_line undoes. The program's name takes its own path on both
// sides, without escapes.
std::string quote_windows_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    // The run is only counted here, because how many to write depends on the character after it:
    // one before a quote becomes 2 * 1 + 1 = 3, one before a letter stays one.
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

std::vector<std::string> split_windows_command_line(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const auto blank = [&line](std::size_t at) { return line[at] == ' ' || line[at] == '\t'; };
  // The program's name.
  std::string name;
  if (i < line.size() && line[i] == '"') {
    // Without a closing quote the rest of the line is the name; text right after one still joins
    // it, so "a b"c gives a bc.
    const std::size_t close = line.find('"', 1);
    name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    i = close == std::string_view::npos ? line.size() : close + 1;
  }
  while (i < line.size() && !blank(i)) name.push_back(line[i++]);
  args.push_back(name);
  for (;;) {
    while (i < line.size() && blank(i)) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(i))) {
      if (line[i] == '\\') {
        std::size_t backslashes = 0;
        while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(backslashes / 2, '\\');
          // An even count leaves i on the quote, so the next round opens or closes a quoted part
          // with it.
          if (backslashes % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(backslashes, '\\');
        }
      } else if (line[i] == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg.push_back('"');  // two quotes inside a quoted part
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(line[i++]);
      }
    }
    // Pushed even when empty, so that "" counts as an argument.
    args.push_back(arg);
  }
  return args;
}

}  // namespace vx
