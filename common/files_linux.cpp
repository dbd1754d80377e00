// Files on Linux, beside files_posix.cpp: the copy that the kernel makes by
// itself, the times of a stamp in nanoseconds, the system's name. The
// browser's host uses these too.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/files.h"
#include "common/host_files.h"

namespace vx {

namespace host {

void copy_by_system(int in, int out) {
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (n > 0 || (n < 0 && errno == EINTR)) continue;
    return;
  }
}

std::string_view host_system() { return "linux"; }

}  // namespace host

namespace {

FileStamp stamp_of(const struct stat& st) {
  constexpr std::int64_t kNanoseconds = 1000000000;
  FileStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified_ns = std::int64_t{st.st_mtim.tv_sec} * kNanoseconds + st.st_mtim.tv_nsec;
  stamp.changed_ns = std::int64_t{st.st_ctim.tv_sec} * kNanoseconds + st.st_ctim.tv_nsec;
  return stamp;
}

}  // namespace

bool file_stamp(const std::string& path, FileStamp& stamp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  stamp = stamp_of(st);
  return true;
}

bool file_stamp(int fd, FileStamp& stamp) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  stamp = stamp_of(st);
  return true;
}

}  // namespace vx
