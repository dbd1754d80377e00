// The process's arguments and environment variables, in UTF-8 on every host
// (process_*.cpp).
#pragma once

#include <string_view>

namespace vx {

/// The program's arguments in UTF-8, taken once at the start of main: as
/// they are on POSIX; on Windows again from the wide-character command line
/// (the char one is in the ANSI code page).
void utf8_arguments(int& argc, char**& argv);

/// How a command is asked for its help on this host besides --help: "/?" on
/// Windows, as the system's own commands take it; "" elsewhere.
std::string_view host_help_option();

/// The value of an environment variable in UTF-8, or nullptr when it is
/// unset; valid for the rest of the run.
const char* environment(const char* name);

/// Sets an environment variable (UTF-8) for this program and those it starts.
void set_environment(const char* name, const char* value);

}  // namespace vx
