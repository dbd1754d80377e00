// Files on POSIX: descriptors, case-blind names over a case-sensitive file
// system, stamps, deletion and the copy that makes an executable.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "common/failure.h"
#include "common/host_files.h"
#include "common/shell_files.h"

namespace vx {

namespace host {

int open_file(const std::string& path, OpenFor how) {
  switch (how) {
    case OpenFor::kRead: return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    case OpenFor::kAppend: return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    case OpenFor::kReplace: return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  return -1;
}

long long read_file(int fd, char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

long long write_file(int fd, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool seek_file(int fd, long long offset) { return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0; }

int close_file(int fd) { return ::close(fd); }

bool is_directory(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string_view path_separators() { return "/"; }
char path_separator() { return '/'; }
std::string_view executable_suffix() { return ""; }
std::string_view host_system() { return "linux"; }

bool can_execute(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace host

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && to_lower_ascii(a) == to_lower_ascii(b);
}

std::vector<std::string> split_path(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The entry of `dir` that matches `part` case-blind, or "" when none does.
std::string match_in_directory(const std::string& dir, const std::string& part,
                               const std::vector<std::string>& typed_parts) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(d)) {
    if (same_ignoring_case(entry->d_name, part)) matches.emplace_back(entry->d_name);
  }
  ::closedir(d);
  if (matches.empty()) return {};
  for (const auto& typed : typed_parts)
    if (std::find(matches.begin(), matches.end(), typed) != matches.end()) return typed;
  return *std::min_element(matches.begin(), matches.end());
}

// Closes a descriptor when it goes out of scope.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

void write_all(int fd, const char* data, std::size_t size, const std::string& operation) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure(operation, n < 0 ? errno_text() : "nothing written");
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}


}  // namespace

bool has_directory_part(std::string_view name) { return name.find('/') != std::string_view::npos; }

std::string resolve_name(const std::string& name, bool for_create, std::string_view typed) {
  if (name.empty() || entry_exists(name)) return name;
  std::vector<std::string> parts = split_path(name);
  std::vector<std::string> typed_parts = split_path(std::string(typed));
  std::string resolved;
  const std::size_t last = parts.size() - 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string next = i == 0 ? part : resolved + "/" + part;
    if (i == 0 && part.empty()) {  // absolute path: starts at the root
      resolved = "";
      continue;
    }
    if (part.empty() || part == "." || part == ".." || entry_exists(next) ||
        (for_create && i == last)) {
      resolved = next;
      continue;
    }
    std::string match = match_in_directory(i == 0 ? "." : (resolved.empty() ? "/" : resolved),
                                           part, typed_parts);
    if (match.empty()) return name;
    resolved = i == 0 ? match : resolved + "/" + match;
  }
  return resolved;
}

bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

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

void delete_file(const std::string& name, std::string_view typed) {
  std::string path = resolve_name(name, false, typed);
  if (::unlink(path.c_str()) != 0) throw Failure("delete_file " + name, errno_text());
}


void copy_executable(const std::string& source, const std::string& target) {
  const std::string operation = "copy " + source + " " + target;
  FileDescriptor in{::open(resolve_name(source).c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) throw Failure(operation, errno_text());
  struct stat source_stat;
  if (::fstat(in.fd, &source_stat) != 0) throw Failure(operation, errno_text());
  if (S_ISDIR(source_stat.st_mode)) throw Failure(operation, "is a directory");

  // The target as the later append finds it: an existing file under its
  // case-blind name, else a new one under the name as formed.
  std::string path = resolve_name(target);
  if (!entry_exists(path)) path = resolve_name(target, true);
  // Emptying the target first would destroy a source that is the same file.
  struct stat target_stat;
  if (::stat(path.c_str(), &target_stat) == 0 && target_stat.st_dev == source_stat.st_dev &&
      target_stat.st_ino == source_stat.st_ino)
    throw Failure(operation, "a file cannot be copied onto itself");

  // A plain file with one name is replaced by a new file rather than
  // emptied: emptying makes some file systems write the old data out first,
  // and a program still running from the old file keeps it. A link, a
  // device or a file with several names is written through, emptied.
  struct stat entry;
  if (::lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && entry.st_nlink == 1)
    ::unlink(path.c_str());  // if that fails, the open below empties it or says why not
  FileDescriptor out{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755)};
  if (out.fd < 0) throw Failure(operation, errno_text());
  // The creation mode is cut by the umask and an existing file keeps its
  // own: set the permission explicitly, on a plain file only (a name that
  // leads to a device must not change the device's mode).
  struct stat out_stat;
  if (::fstat(out.fd, &out_stat) != 0) throw Failure(operation, errno_text());
  if (S_ISREG(out_stat.st_mode) && ::fchmod(out.fd, (source_stat.st_mode & 0777) | 0111) != 0)
    throw Failure(operation, errno_text());
  // The kernel copies a plain file itself where it can; what it leaves (all
  // of it where it cannot) goes through a buffer.
  if (S_ISREG(source_stat.st_mode)) {
    for (;;) {
      const ssize_t n = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, std::size_t{1} << 30, 0);
      if (n > 0 || (n < 0 && errno == EINTR)) continue;
      break;
    }
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(operation, errno_text());
    if (n == 0) break;
    write_all(out.fd, buffer, static_cast<std::size_t>(n), operation);
  }
  int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0) throw Failure(operation, errno_text());
}

}  // namespace vx
