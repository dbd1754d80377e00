// What the browser host offers beyond the common interface: the programs
// built into the page's bundle. The page has no processes; a program that
// starts another (vxc its linker) runs it in the same bundle, with a console
// of its own on the same terminal, as a started process would.
#pragma once

#include <string>
#include <vector>

namespace vx::web {

using ProgramMain = int (*)(int argc, char** argv);

/// The folder the bundle's programs stand in, as the programs see it: as
/// installed, so that vxlk finds the runtime modules in /usr/lib/vorlix.
inline constexpr const char* kProgramFolder = "/usr/bin";

/// Makes `name` (say "vxlk") a program of the bundle, at kProgramFolder/name.
void add_program(const std::string& name, ProgramMain main);

/// Runs a program of the bundle, named by its path or by its name alone,
/// with `args` as its arguments; program_path() names it while it runs.
/// Returns its exit status. Throws Failure when the bundle has no such
/// program.
int run_program(const std::string& program, const std::vector<std::string>& args);

}  // namespace vx::web
