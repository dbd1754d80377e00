// What each command of the tool chain says about itself: the usage text for
// --help, the name and version for --version, and the one line the runtime
// module gives when it is started on its own, without code behind it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vx {

/// The tool chain's version, as the package carries it.
std::string_view tool_chain_version();

/// The usage text `program` (vxi, vxc, vxlk, bat2vx, vxls) prints for --help;
/// empty for any other name.
std::string_view usage_text(std::string_view program);

/// The answer when the command line is exactly `program --help` (or
/// `program HOST_HELP`, the host's own way to ask: host_help_option()) or
/// `program --version`: the text is written to stdout and the exit status (0)
/// returned. Nothing for any other command line, which keeps its meaning.
std::optional<int> answer_help_or_version(std::string_view program, int argc, char** argv,
                                          std::string_view host_help = {});

/// For the runtime module started without appended code: one line on stderr
/// saying what it is and how a program is linked; returns the exit status
/// (non-zero). `name` is the module's file name as started.
int report_runtime_module_alone(std::string_view name);

}  // namespace vx
