// Files on Windows: descriptors of the C runtime opened through the
// wide-character calls (names in UTF-8, bytes in binary mode), stamps from
// the file's own information, deletion and the copy that makes an
// executable. Names are case-blind in the file system itself.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "common/failure.h"
#include "common/host_files.h"
#include "common/shell_files.h"
#include "common/wide_text_windows.h"

namespace vx {

namespace host {

namespace {

int open_wide(const std::wstring& name, OpenFor how) {
  constexpr int kAlways = _O_BINARY | _O_NOINHERIT;
  switch (how) {
    case OpenFor::kRead: return ::_wopen(name.c_str(), _O_RDONLY | kAlways);
    case OpenFor::kAppend:
      return ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | kAlways, _S_IREAD | _S_IWRITE);
    case OpenFor::kReplace:
      return ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | kAlways, _S_IREAD | _S_IWRITE);
  }
  return -1;
}

}  // namespace

int open_file(const std::string& path, OpenFor how) {
  const int fd = open_wide(to_wide(path), how);
  // Windows refuses a folder as "access denied"; say what it is, as POSIX does.
  if (fd < 0 && errno == EACCES && is_directory(path)) errno = EISDIR;
  return fd;
}

long long read_file(int fd, char* data, std::size_t size) {
  return ::_read(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

long long write_file(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

bool seek_file(int fd, long long offset) { return ::_lseeki64(fd, offset, SEEK_SET) >= 0; }

int close_file(int fd) { return ::_close(fd); }

bool is_directory(int fd) {
  struct _stat64 st;
  return ::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFDIR) != 0;
}

bool is_directory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string_view path_separators() { return "\\/"; }
char path_separator() { return '\\'; }
std::string_view executable_suffix() { return ".exe"; }
std::string_view host_system() { return "windows"; }

bool can_execute(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace host

bool has_directory_part(std::string_view name) {
  return name.find_first_of("\\/") != std::string_view::npos || (name.size() >= 2 && name[1] == ':');
}

// The file system finds names case-blind itself: a name is used as given.
std::string resolve_name(const std::string& name, bool /*for_create*/, std::string_view /*typed*/) {
  return name;
}

bool entry_exists(const std::string& path) {
  return ::GetFileAttributesW(host::to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// The volume and the file's index tell which file it is (the creation time
// does not: a file put in another's place may inherit it).
bool stamp_of(HANDLE file, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(file, &info) == 0) return false;
  auto ns = [](const FILETIME& t) {
    return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) * 100);
  };
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  stamp.size = static_cast<std::int64_t>(std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow);
  stamp.modified_ns = ns(info.ftLastWriteTime);
  stamp.changed_ns = ns(info.ftCreationTime);
  return true;
}

}  // namespace

bool file_stamp(const std::string& path, FileStamp& stamp) {
  HANDLE file = ::CreateFileW(host::to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = stamp_of(file, stamp);
  ::CloseHandle(file);
  return ok;
}

bool file_stamp(int fd, FileStamp& stamp) {
  const intptr_t handle = ::_get_osfhandle(fd);
  return handle != -1 && stamp_of(reinterpret_cast<HANDLE>(handle), stamp);
}

void delete_file(const std::string& name, std::string_view /*typed*/) {
  if (::_wunlink(host::to_wide(name).c_str()) != 0) throw Failure("delete_file " + name, errno_text());
}

void copy_executable(const std::string& source, const std::string& target) {
  const std::string operation = "copy " + source + " " + target;
  if (host::is_directory(source)) throw Failure(operation, "is a directory");
  const int in = host::open_file(source, host::OpenFor::kRead);
  if (in < 0) throw Failure(operation, errno_text());
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) host::close_file(fd);
    }
  } in_closer{in}, out_closer{-1};
  // Emptying the target first would destroy a source that is the same file.
  FileStamp from, to;
  if (file_stamp(source, from) && file_stamp(target, to) && from.device == to.device &&
      from.inode == to.inode)
    throw Failure(operation, "a file cannot be copied onto itself");
  const int out = host::open_file(target, host::OpenFor::kReplace);
  if (out < 0) throw Failure(operation, errno_text());
  out_closer.fd = out;
  char buffer[1 << 16];
  for (;;) {
    const long long n = host::read_file(in, buffer, sizeof buffer);
    if (n < 0) throw Failure(operation, errno_text());
    if (n == 0) break;
    for (long long done = 0; done < n;) {
      const long long written = host::write_file(out, buffer + done, static_cast<std::size_t>(n - done));
      if (written <= 0) throw Failure(operation, written < 0 ? errno_text() : "nothing written");
      done += written;
    }
  }
  out_closer.fd = -1;
  if (host::close_file(out) != 0) throw Failure(operation, errno_text());
}

}  // namespace vx
