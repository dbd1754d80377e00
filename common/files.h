// Files as entries of the file system: their stamps, deleting them, and the
// standard descriptors a program starts with (files_*.cpp, files.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

/// What tells one state of a file from another: which file it is, its size
/// and the times of its last change. Equal stamps: the same file, unchanged
/// as far as the file system tells.
struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0, changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
/// Whether anyone outside the run may change its files while it runs. In the
/// playground page nobody can: the files are the worker's own memory, filled
/// before the run starts and read after it ends, and the page gives it
/// nothing but keys in between; only the run's programs change them, by the
/// statements that wait or start a command.
#ifdef __EMSCRIPTEN__
inline constexpr bool kOthersMayChangeFiles = false;
#else
inline constexpr bool kOthersMayChangeFiles = true;
#endif
/// The stamp of the file `path` names (taken as it is); false when it cannot
/// be examined.
bool file_stamp(const std::string& path, FileStamp& stamp);
/// The stamp of the open file `fd` (a descriptor of host_files.h).
bool file_stamp(int fd, FileStamp& stamp);
/// True when a stamp taken at `now_ns` (real time, nanoseconds since 1970)
/// tells every later change: its times lie so far back that a change made
/// since gets other times, in the steps the file system's clock takes (a
/// tick where it keeps nanoseconds, else up to two seconds). A file changed
/// just before it was examined can be changed again with the same size and
/// times: its stamp is not settled.
bool stamp_is_settled(const FileStamp& stamp, std::int64_t now_ns);

/// Deletes a file (name resolved case-blind, `typed` as for resolve_name);
/// a missing file is a failure.
void delete_file(const std::string& name, std::string_view typed = {});

/// Deletes the old file of an output's name before the output is made anew
/// (name resolved case-blind, `typed` as for resolve_name). True when the
/// name is free now (the file was deleted, or there was none); false when
/// something stays under it (it could not be deleted). Never throws: neither
/// case is a failure.
bool delete_old_file(const std::string& name, std::string_view typed = {});

/// Which of the standard descriptors 0 to 2 were closed at start.
struct ClosedStandardStreams {
  bool input = false, output = false, error = false;
};
/// At start: opens the null device on each of descriptors 0 to 2 that is
/// closed (Windows: has no standard handle), so that no file the program
/// opens later takes its number (and gets its messages, or is read as its
/// input). In files_*.cpp.
ClosedStandardStreams reopen_closed_standard_streams();

}  // namespace vx
