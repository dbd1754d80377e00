// The Windows command line: the one line CreateProcessW takes for a program
// and its arguments, quoted so that the started program (the system's and the
// C runtime's rules) splits it into the same arguments again; and that split
// itself, of the line a program was started with. A pure piece, tested on
// every host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

/// One argument as the command line writes it: unchanged when it is not
/// empty and holds no blank, tab, line end or double quote; else between
/// double quotes, a quote inside as \", and backslashes doubled where they
/// stand in front of a quote (inside or the closing one).
std::string quote_windows_argument(std::string_view argument);

/// The program's name (between double quotes when it holds a blank or a
/// tab: the first word is read without backslash rules) and every argument
/// quoted, separated by single blanks.
std::string windows_command_line(std::string_view program, const std::vector<std::string>& args);

/// The arguments of a command line as Windows programs split it, the
/// program's name first. The name ends at the first blank or tab, or, when
/// it begins with a double quote, at the next one (no backslash rules).
/// Arguments are separated by blanks and tabs; a double quote begins or ends
/// a quoted part, in which blanks and tabs count as characters, and two
/// quotes inside one stand for a quote; backslashes are plain characters
/// except in front of a double quote: 2n of them give n and the quote acts,
/// 2n + 1 give n and a plain quote.
std::vector<std::string> split_windows_command_line(std::string_view line);

}  // namespace vx
