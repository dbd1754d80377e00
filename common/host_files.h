// The host's files at the level of descriptors, which the text files of
// text_files.h are built on: one implementation per host (files_posix.cpp
// with files_linux.cpp, files_windows.cpp). Names are UTF-8 on every host. A
// failing call returns -1 (or false) with errno set, so errno_text() tells
// why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::host {

/// How a file is opened.
enum class OpenFor {
  kRead,     // for reading
  kAppend,   // for appending, created when missing
  kAppendNoLink,  // the same, but a link under the name is refused (ELOOP;
                  // Windows: as kAppend)
  kReplace,  // emptied first, created when missing
  kCreate,   // created for writing; refused (EEXIST) when the name holds
             // anything, a link that leads nowhere too
  // Without waiting at the opening (a FIFO without its other end, a device),
  // so that the caller can refuse what is no plain file (file_kind) before
  // it reads or writes; reads and writes then wait as usual.
  kReadNoWait,       // for reading
  kWriteExisting,    // an existing file for writing, not emptied; a link
                     // under the name is refused (ELOOP)
};

/// A descriptor for the file `path` names (taken as it is, never inherited
/// by started programs, bytes unchanged), or -1. A file that is created gets
/// `mode` less the umask (POSIX; Windows has no such bits).
int open_file(const std::string& path, OpenFor how, unsigned mode = 0666);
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

/// What a descriptor or a name stands for: a plain file, a folder, a link
/// (a name alone), anything else (a device, a FIFO, a socket); kMissing when
/// it cannot be examined (errno tells why).
enum class FileKind { kMissing, kPlain, kDirectory, kLink, kOther };
/// What `fd` stands for; `names`, when given, gets the number of names the
/// file has (its hard links).
FileKind file_kind(int fd, unsigned* names = nullptr);
/// What `path` names: with `follow_link` what a link leads to, else a link
/// itself is kLink.
FileKind file_kind(const std::string& path, bool follow_link);
/// Empties the file open for writing on `fd`.
bool truncate_file(int fd);
/// Writes the file's data through to the disk (true for what cannot be
/// synced, a device say).
bool sync_file(int fd);
/// Gives the file on `to` the permission bits of the file on `from` (POSIX;
/// on Windows there is nothing to give).
bool copy_permissions(int from, int to);
/// Gives the file `from` the name `to` in one step, replacing the file of
/// that name (POSIX rename; Windows MoveFileExW). Both in the same folder.
bool rename_over(const std::string& from, const std::string& to);
/// Removes the name `path` (a file, or a link itself; never a folder).
bool remove_file(const std::string& path);
/// Copies from `in` to `out` (at both descriptors' offsets) what the system
/// copies by itself, without a buffer of ours: nothing where it cannot. The
/// caller copies the rest, and meets any error then.
void copy_by_system(int in, int out);

/// A descriptor of the running program's own file: the file the system
/// started, whatever its name holds by now (POSIX: the kernel's link
/// /proc/self/exe opened itself; Windows, the browser: the file by its
/// name). In process_*.cpp, beside program_path.
int open_program_file();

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
