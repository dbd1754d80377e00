// Paths: the running program's own file, the parts of a path, and the names
// under which files are found (case-blind on POSIX, as on DOS).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

/// The full path of the running executable, as the system reports it
/// (Linux: the kernel's link /proc/self/exe; Windows: the module's own file
/// name).
std::string program_path();
/// The directory part of program_path(), without a trailing separator.
std::string program_directory();

/// The position of the last path separator in `path`, or npos.
std::size_t last_separator(std::string_view path);
/// True when `name` has a directory part (a separator; on Windows a drive).
bool has_directory_part(std::string_view name);
/// The last component of a path ("count.vx" of "examples/count.vx").
std::string_view base_name(std::string_view path);
/// `folder`, the host's separator and `name`.
std::string join_path(std::string_view folder, std::string_view name);

/// The name under which an existing file is found: the exact name when it
/// exists, else (POSIX; Windows names are case-blind by themselves, and the
/// name stays as it is) each path component matched case-blind (of several matches
/// one spelt as a component of `typed` wins, else the first in byte order;
/// `typed` is typed_tail() for the names the command line gives). Unchanged
/// when nothing matches. `for_create`: the directory part is resolved the
/// same way and the last component is kept as given.
std::string resolve_name(const std::string& name, bool for_create = false,
                         std::string_view typed = {});

/// True when `path`, taken as it is, names an entry of the file system (a
/// link that leads nowhere too).
bool entry_exists(const std::string& path);

}  // namespace vx
