// Files on POSIX: descriptors, what a name or a descriptor stands for, the
// steps of a safe output (exclusive creation, sync, rename), case-blind
// names over a case-sensitive file system, deletion, the standard
// descriptors. The browser's host uses these too. What only Linux has
// (stamps in nanoseconds, copies by the kernel) is in files_linux.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/host_files.h"
#include "common/paths.h"
#include "core/failure.h"
#include "core/text.h"

namespace vx {

namespace host {

namespace {

// Opened with O_NONBLOCK, so that the opening never waits; afterwards reads
// and writes wait again.
int open_without_waiting(const std::string& path, int flags) {
  // Without O_NONBLOCK, opening a named pipe stops until the other end is opened. With it, a
  // read-only open succeeds at once, and a write-only open of a pipe that nobody reads fails with
  // ENXIO.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  // The flags are read back first so that only O_NONBLOCK is dropped and the other status flags
  // stay.
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// kLink can come only from an lstat, as stat reports the target of a link instead.
FileKind kind_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return FileKind::kPlain;
  if (S_ISDIR(st.st_mode)) return FileKind::kDirectory;
  if (S_ISLNK(st.st_mode)) return FileKind::kLink;
  return FileKind::kOther;
}

}  // namespace

// The mode counts only where O_CREAT may make a new file, and the process's umask still takes bits
// from it. O_CLOEXEC keeps the descriptors out of programs started later.
int open_file(const std::string& path, OpenFor how, unsigned mode) {
  const char* name = path.c_str();
  switch (how) {
    case OpenFor::kRead: return ::open(name, O_RDONLY | O_CLOEXEC);
    case OpenFor::kAppend: return ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, mode);
    // O_NOFOLLOW refuses a link only as the last part of the path, with ELOOP; links among the
    // folders before it are still followed.
    case OpenFor::kAppendNoLink:
      return ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, mode);
    case OpenFor::kReplace: return ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    // O_EXCL makes the check and the creation one step: any entry of that name, even a dangling
    // link, gives EEXIST.
    case OpenFor::kCreate: return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    case OpenFor::kReadNoWait: return open_without_waiting(path, O_RDONLY);
    // Neither O_CREAT nor O_TRUNC: a missing file is an error, and the old content stays until
    // truncate_file.
    case OpenFor::kWriteExisting: return open_without_waiting(path, O_WRONLY | O_NOFOLLOW);
  }
  return -1;
}

// Repeats a call that a signal broke off before any data came. The result may be less than size; 0
// is the end of the input, -1 a failure with its reason in errno.
long long read_file(int fd, char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// May take fewer bytes than size, so the caller has to go on with the rest.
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

// The count of hard links is stored only on success; after kMissing, *names is unchanged.
FileKind file_kind(int fd, unsigned* names) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return FileKind::kMissing;
  if (names) *names = static_cast<unsigned>(st.st_nlink);
  return kind_of(st);
}

// A dangling link is kMissing when followed and kLink when not.
FileKind file_kind(const std::string& path, bool follow_link) {
  struct stat st;
  const int rc = follow_link ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  return rc == 0 ? kind_of(st) : FileKind::kMissing;
}

bool truncate_file(int fd) { return ::ftruncate(fd, 0) == 0; }

// fsync gives EINVAL for what cannot be synced, such as a pipe; that counts as success.
bool sync_file(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }

// The mask leaves out the set-user-ID, set-group-ID and sticky bits. Unlike the mode given to
// open_file, fchmod is not cut by the umask.
bool copy_permissions(int from, int to) {
  struct stat st;
  return ::fstat(from, &st) == 0 && ::fchmod(to, st.st_mode & 0777) == 0;
}

bool rename_over(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string_view path_separators() { return "/"; }
char path_separator() { return '/'; }
std::string_view executable_suffix() { return ""; }

bool can_execute(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace host

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && to_lower_ascii(a) == to_lower_ascii(b);
}

// Empty parts are kept: "/a/b" gives "", "a", "b", where the leading "" marks an absolute path,
// and an empty name gives one empty part.
std::vector<std::string> split_path(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound includes size() so that a trailing slash still yields its last, empty part.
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
  // A folder that cannot be listed counts as one without a match, so resolve_name hands back the
  // name as given.
  if (!d) return {};
  std::vector<std::string> matches;
  while (dirent* entry = ::readdir(d)) {
    if (same_ignoring_case(entry->d_name, part)) matches.emplace_back(entry->d_name);
  }
  ::closedir(d);
  if (matches.empty()) return {};
  // A typed part may stand anywhere in the typed path; the first one that equals a match exactly
  // wins.
  for (const auto& typed : typed_parts)
    if (std::find(matches.begin(), matches.end(), typed) != matches.end()) return typed;
  // readdir lists in no fixed order; the smallest name in byte order makes the choice repeatable,
  // "B.VX" before "b.vx".
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

bool has_directory_part(std::string_view name) { return name.find('/') != std::string_view::npos; }

// Walks the path from the left and keeps in `resolved` the real spelling so far. With only
// /tmp/Sub/Hello.VX there, "/tmp/sub/hello.vx" goes through "/tmp" and "/tmp/Sub" to the full
// name.
std::string resolve_name(const std::string& name, bool for_create, std::string_view typed) {
  // An exact spelling wins over the typed one and spares the folder searches.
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
    // These parts are taken as they stand. For a creation the last part is never searched, so a
    // new file keeps its given spelling and only its folders are matched.
    if (part.empty() || part == "." || part == ".." || entry_exists(next) ||
        (for_create && i == last)) {
      resolved = next;
      continue;
    }
    // An empty `resolved` after the first part means the root, which opendir needs as "/".
    std::string match = match_in_directory(i == 0 ? "." : (resolved.empty() ? "/" : resolved),
                                           part, typed_parts);
    // One part without a match gives up the whole result, including folders already matched, so
    // that later errors show the caller's spelling.
    if (match.empty()) return name;
    resolved = i == 0 ? match : resolved + "/" + match;
  }
  return resolved;
}

// lstat looks at the entry itself, so a dangling link exists too.
bool entry_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void delete_file(const std::string& name, std::string_view typed) {
  std::string path = resolve_name(name, false, typed);
  if (::unlink(path.c_str()) != 0) throw Failure("delete_file " + name, errno_text());
}

ClosedStandardStreams reopen_closed_standard_streams() {
  ClosedStandardStreams closed;
  bool* flags[3] = {&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd < 3; ++fd) {
    // Only EBADF means closed. The null device is opened without O_CLOEXEC, so that started
    // programs inherit it too.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // The lowest free number: this one, as the lower ones are open by now.
    const int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  // A flag tells that the descriptor was closed at start, even if the null device could not be
  // opened.
  return closed;
}

}  // namespace vx
