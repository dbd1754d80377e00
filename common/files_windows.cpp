// Files on Windows: descriptors of the C runtime opened through the
// wide-character calls (names in UTF-8, bytes in binary mode), what a name
// or a descriptor stands for, the steps of a safe output (creation with
// CREATE_NEW, a temporary file moved over the name with MoveFileExW),
// stamps from the file's own information, deletion, the standard handles.
// Names are case-blind in the file system itself.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "common/files.h"
#include "common/host_files.h"
#include "common/paths.h"
#include "common/wide_text_windows.h"
#include "core/failure.h"

namespace vx {

namespace host {

namespace {

// A file held by another program gives EBUSY (set_errno_from, wopen), which
// errno_text() says in Windows's words.
const bool g_in_use_words = (use_error_text(EBUSY, kFileInUse), true);

// errno for the Windows error of a failed call, so that errno_text() says
// why in the same words as on POSIX.
void set_errno_from(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: case ERROR_INVALID_DRIVE:
      errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: errno = EACCES; break;
    // Held open by another program: errno_text() says so in Windows's words.
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: errno = EBUSY; break;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_TOO_MANY_OPEN_FILES: errno = EMFILE; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: errno = ENOMEM; break;
    case ERROR_CANT_RESOLVE_FILENAME: errno = ELOOP; break;
    default: errno = EIO; break;
  }
}

// A descriptor that owns `handle` (closed when no descriptor is left).
int descriptor_of(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) {
    set_errno_from(::GetLastError());
    return -1;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// _wopen, whose "access denied" for a file another program holds becomes
// EBUSY, as set_errno_from gives.
int wopen(const std::wstring& name, int flags, int mode = 0) {
  _doserrno = 0;
  const int fd = ::_wopen(name.c_str(), flags, mode);
  if (fd < 0 && (_doserrno == ERROR_SHARING_VIOLATION || _doserrno == ERROR_LOCK_VIOLATION)) errno = EBUSY;
  return fd;
}

int open_wide(const std::wstring& name, OpenFor how) {
  constexpr int kAlways = _O_BINARY | _O_NOINHERIT;
  switch (how) {
    case OpenFor::kRead:
    case OpenFor::kReadNoWait:  // opening waits for nothing here
      return wopen(name, _O_RDONLY | kAlways);
    case OpenFor::kAppend:
    case OpenFor::kAppendNoLink:
      return wopen(name, _O_WRONLY | _O_CREAT | _O_APPEND | kAlways, _S_IREAD | _S_IWRITE);
    case OpenFor::kReplace:
      return wopen(name, _O_WRONLY | _O_CREAT | _O_TRUNC | kAlways, _S_IREAD | _S_IWRITE);
    case OpenFor::kCreate:
      // CREATE_NEW fails on any entry of that name, a link included.
      return descriptor_of(::CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                         FILE_ATTRIBUTE_NORMAL, nullptr),
                           0);
    case OpenFor::kWriteExisting: {
      // The link itself is opened, never followed, and then refused.
      HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      BY_HANDLE_FILE_INFORMATION info;
      if (file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        ::CloseHandle(file);
        errno = ELOOP;
        return -1;
      }
      return descriptor_of(file, 0);
    }
  }
  return -1;
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

// Windows files have no permission bits to give: `mode` is not used.
int open_file(const std::string& path, OpenFor how, unsigned /*mode*/) {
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

FileKind file_kind(int fd, unsigned* names) {
  HANDLE file = handle_of(fd);
  if (file == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return FileKind::kMissing;
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) return FileKind::kOther;  // a console, a pipe, NUL
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) {
    set_errno_from(::GetLastError());
    return FileKind::kMissing;
  }
  if (names) *names = info.nNumberOfLinks;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kDirectory;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileKind::kLink;
  return FileKind::kPlain;
}

FileKind file_kind(const std::string& path, bool follow_link) {
  const std::wstring name = to_wide(path);
  DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    set_errno_from(::GetLastError());
    return FileKind::kMissing;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (!follow_link) return FileKind::kLink;
    // What the link leads to: the attributes of the file it opens.
    HANDLE file = ::CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &info);
    if (!known) set_errno_from(::GetLastError());
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    if (!known) return FileKind::kMissing;
    attributes = info.dwFileAttributes;
  }
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kDirectory : FileKind::kPlain;
}

bool truncate_file(int fd) { return ::_chsize(fd, 0) == 0; }

bool sync_file(int fd) { return ::_commit(fd) == 0; }

bool copy_permissions(int /*from*/, int /*to*/) { return true; }

bool rename_over(const std::string& from, const std::string& to) {
  if (::MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  set_errno_from(::GetLastError());
  return false;
}

bool remove_file(const std::string& path) { return ::_wunlink(to_wide(path).c_str()) == 0; }

// Windows copies whole files by name only: the caller's buffer does it all.
void copy_by_system(int /*in*/, int /*out*/) {}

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
  if (!::GetFileInformationByHandle(file, &info)) return false;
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
  const intptr_t file = ::_get_osfhandle(fd);
  return file != -1 && stamp_of(reinterpret_cast<HANDLE>(file), stamp);
}

void delete_file(const std::string& name, std::string_view /*typed*/) {
  if (::_wunlink(host::to_wide(name).c_str()) != 0) throw Failure("delete_file " + name, errno_text());
}

ClosedStandardStreams reopen_closed_standard_streams() {
  ClosedStandardStreams closed;
  bool* flags[3] = {&closed.input, &closed.output, &closed.error};
  const DWORD handles[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd < 3; ++fd) {
    HANDLE handle = ::GetStdHandle(handles[fd]);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    *flags[fd] = true;
    const int null_fd = ::_wopen(L"NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (null_fd < 0) continue;
    if (null_fd != fd) {
      ::_dup2(null_fd, fd);
      ::_close(null_fd);
    }
    // Programs started later share the standard handles, not descriptors.
    ::SetStdHandle(handles[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
  }
  return closed;
}

}  // namespace vx
