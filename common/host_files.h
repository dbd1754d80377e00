// The host's files at the level of descriptors, which the text files of
// shell_files.h are built on: one implementation per host (files_posix.cpp,
// files_windows.cpp). Names are UTF-8 on every host. A failing call returns
// -1 (or false) with errno set, so errno_text() tells why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::host {

/// How a file is opened: for reading, for appending (created when missing),
/// or emptied first (created when missing).
enum class OpenFor { kRead, kAppend, kReplace };

/// A descriptor for the file `path` names (taken as it is, never inherited
/// by started programs, bytes unchanged), or -1.
int open_file(const std::string& path, OpenFor how);
/// Bytes read into `data` (0 at the end of the file), or -1.
long long read_file(int fd, char* data, std::size_t size);
/// Bytes written from `data`, or -1.
long long write_file(int fd, const char* data, std::size_t size);
/// Moves the next read to byte `offset` (0 being the first).
bool seek_file(int fd, long long offset);
/// 0, or -1 when data could not be written.
int close_file(int fd);
/// True when the descriptor stands for a directory.
bool is_directory(int fd);
/// True when `path` names a directory.
bool is_directory(const std::string& path);

/// The characters that separate path components ("/", on Windows "\\" too).
std::string_view path_separators();
/// The separator the host writes between a folder and a name.
char path_separator();
/// What the host's executables end in ("" or ".exe").
std::string_view executable_suffix();
/// The system the host is, as VX_TARGET names it ("linux", "windows").
std::string_view host_system();

/// True when `path` names a file that can be started as a program.
bool can_execute(const std::string& path);

}  // namespace vx::host
