// The Windows command line: the one line CreateProcessW takes for a program
// and its arguments, quoted so that the started program (CommandLineToArgvW,
// the C runtime) splits it into the same arguments again. A pure piece,
// tested on every host.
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

}  // namespace vx
