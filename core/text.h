// Text helpers of the tool chain: blanks trimmed, ASCII letters raised or
// lowered, the command tail that the programs take their operand from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

/// The program's arguments joined by single blanks, leading blanks removed,
/// cut at the first CR or NUL, letters a to z raised to A to Z.
std::string command_tail(int argc, char** argv);
/// The same text as typed: letters as they were, blanks at both ends
/// removed. Handed to the opening of the file the command line names: among
/// several files that match a name case-blind, the one spelt so wins.
std::string typed_tail(int argc, char** argv);

/// Removes leading blanks (0x20 only).
constexpr std::string_view trim_leading_blanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}
/// Removes blanks (0x20 only) at both ends.
constexpr std::string_view trim_blanks(std::string_view text) {
  text = trim_leading_blanks(text);
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}
/// ASCII letters raised or lowered; every other byte unchanged.
std::string to_upper_ascii(std::string_view text);
std::string to_lower_ascii(std::string_view text);

/// The file name a command tail gives: blanks at both ends removed, ASCII
/// letters lowered; `if_blank` when nothing is left.
std::string file_name_from_tail(std::string_view tail, std::string_view if_blank = {});

}  // namespace vx
