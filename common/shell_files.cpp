// Command line, command interpreter, started programs and text files on the
// host: case-blind names, the text reading rules, CR LF writing.
#include "common/shell_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "common/failure.h"
#include "common/number_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern char** environ;

namespace vx {

namespace {

// The command tail as the user typed it, before it was raised to upper case:
// when several files match a name case-blind, the typed spelling wins.
std::string g_typed_tail;

std::string errno_text() { return std::strerror(errno); }

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// What a file is when it is no plain file, for messages.
const char* not_plain_text(const struct stat& st) {
  return S_ISDIR(st.st_mode) ? "is a directory" : "not a plain file";
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Opens a file that must be a plain file for reading, without waiting:
// a name that is no plain file is refused before it is opened (opening a
// device can do something), and the opened file is checked again (the name
// may have changed in between). Blocking reads come back afterwards.
// `for_output`: the file is copied into an output, which a lack of
// descriptors fails as much as the source (OutputFailure then).
int open_plain_file(const std::string& path, const std::string& shown, bool for_output = false) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw Failure("open_input " + shown, errno_text());
  if (!S_ISREG(st.st_mode)) throw Failure("open_input " + shown, not_plain_text(st));
  Descriptor in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0 && for_output && (errno == EMFILE || errno == ENFILE))
    throw OutputFailure("open_input " + shown, errno_text());
  if (in.fd < 0) throw Failure("open_input " + shown, errno_text());
  if (::fstat(in.fd, &st) != 0) throw Failure("open_input " + shown, errno_text());
  if (!S_ISREG(st.st_mode)) throw Failure("open_input " + shown, not_plain_text(st));
  ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
  const int fd = in.fd;
  in.fd = -1;
  return fd;
}

// The writes of output files; fault tests put their own in its place.
OutputWrite g_output_write = nullptr;

long write_some(int fd, const char* data, std::size_t size) {
  return g_output_write ? g_output_write(fd, data, size) : ::write(fd, data, size);
}

// Writes all bytes; the reason of the failure otherwise.
std::string write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const long n = write_some(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno_text() : "nothing written";
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

// The folder part of a path ("" for a name alone) and its last component.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Eight letters that differ from one call to the next and from process to
// process, for temporary names (which are created exclusively: a name that
// is taken is simply tried again).
std::string temporary_suffix() {
  static unsigned long long counter = 0;
  unsigned long long x = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= (static_cast<unsigned long long>(::getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15ULL);
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 29;
  std::string suffix(8, 'a');
  for (char& c : suffix) {
    c = static_cast<char>('a' + x % 26);
    x /= 26;
  }
  return suffix;
}

// A link under an output's name is never followed.
constexpr const char* kLinkRefused = "is a symbolic link, which is not written through";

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

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts a program as system() would: the caller ignores SIGINT and SIGQUIT
// while it waits, the child gets them back at their defaults.
int spawn_and_wait(const std::string& program, const std::vector<std::string>& args,
                   bool search_path) {
  std::fflush(stdout);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  int rc = search_path ? ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ)
                       : ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  int status = rc == 0 ? wait_for(pid) : -1;
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (rc != 0) throw Failure("start " + program, std::strerror(rc));
  return status;
}

}  // namespace

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  tail = std::string(trim_leading_blanks(tail));
  std::size_t cut = tail.find_first_of(std::string_view("\r\0", 2));
  if (cut != std::string::npos) tail.resize(cut);
  g_typed_tail = std::string(trim_blanks(tail));
  return to_upper_ascii(tail);
}

std::string to_upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void shell_run(const std::string& command) {
  const char* comspec = std::getenv("COMSPEC");
  std::string shell = comspec && *comspec ? comspec : "/bin/sh";
  spawn_and_wait(shell, {"-c", command}, true);
}

int start_program(const std::string& program, const std::vector<std::string>& args) {
  return spawn_and_wait(program, args, program.find('/') == std::string::npos);
}

std::string program_path() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) throw Failure("program_path", errno_text());
  path.resize(static_cast<std::size_t>(n));
  return path;
}

std::string program_directory() {
  std::string path = program_path();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string resolve_name(const std::string& name, bool for_create) {
  if (name.empty() || exists(name)) return name;
  std::vector<std::string> parts = split_path(name);
  std::vector<std::string> typed_parts = split_path(g_typed_tail);
  std::string resolved;
  const std::size_t last = parts.size() - 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string next = i == 0 ? part : resolved + "/" + part;
    if (i == 0 && part.empty()) {  // absolute path: starts at the root
      resolved = "";
      continue;
    }
    if (part.empty() || part == "." || part == ".." || exists(next) ||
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

void delete_file(const std::string& name) {
  std::string path = resolve_name(name);
  if (::unlink(path.c_str()) != 0) throw Failure("delete_file " + name, errno_text());
}

bool delete_old_file(const std::string& name) {
  const std::string path = resolve_name(name);
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool entry_exists(const std::string& path) { return exists(path); }

void check_plain_file(const std::string& name) {
  Descriptor in{open_plain_file(resolve_name(name), name)};
}

ClosedStandardStreams reopen_closed_standard_streams() {
  ClosedStandardStreams closed;
  bool* flags[3] = {&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // The lowest free number: this one, as the lower ones are open by now.
    const int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  return closed;
}

void set_output_write_for_tests(OutputWrite write) { g_output_write = write; }

// ---- TextInput ----

namespace {

bool ends_line(char c) { return c == '\r' || c == '\n' || c == 0 || c == 0x1A; }

// The index of the first CR, LF, NUL or 0x1A in data[from, to), or `to`.
// Sixteen bytes at a time with SSE2, then eight at a time: for each of the
// four bytes, (w - ones) & ~w & highs flags the bytes of w ^ pattern that are
// zero. A borrow can flag a byte above a true match but never one below the
// lowest, so the lowest flag of the four masks marks the first line end.
std::size_t line_stop(const char* data, std::size_t from, std::size_t to) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  auto zero_bytes = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128(), eof = _mm_set1_epi8(0x1A);
  for (; i + 16 <= to; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, eof)));
    if (const int mask = _mm_movemask_epi8(hits))
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
  }
#endif
  for (; i + 8 <= to; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const std::uint64_t flags = zero_bytes(word) | zero_bytes(word ^ (kOnes * '\r')) |
                                zero_bytes(word ^ (kOnes * '\n')) |
                                zero_bytes(word ^ (kOnes * 0x1A));
    if (flags != 0) return i + static_cast<std::size_t>(std::countr_zero(flags) / 8);
  }
  for (; i < to; ++i)
    if (ends_line(data[i])) return i;
  return to;
}

}  // namespace

TextInput::~TextInput() { close(); }

void TextInput::open(const std::string& name) { open_path(resolve_name(name), name); }

// The kernel's link to the file the program was started from: opened
// itself, it leads to that file even when its name now holds another.
void TextInput::open_program_file() {
  const std::string shown = program_path();
  open_path("/proc/self/exe", shown);
  path_ = shown;
}

void TextInput::open_path(const std::string& path, const std::string& shown) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("open_input " + shown, errno_text());
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Failure("open_input " + shown, "is a directory");
  }
  fd_ = fd;
  path_ = path;
  // Not cleared: only the bytes read are touched (a program that reads a few
  // bytes starts without faulting in the whole buffer).
  if (!buffer_) buffer_.reset(new char[kInputBufferSize]);
  start_ = end_ = 0;
  ended_ = false;
}

void TextInput::seek_byte(long position) {
  if (fd_ < 0) throw Failure("seek_byte", "file not open");
  if (::lseek(fd_, position - 1, SEEK_SET) < 0) throw Failure("seek_byte " + path_, errno_text());
  start_ = end_ = 0;
  ended_ = false;
}

bool TextInput::fill() {
  start_ = end_ = 0;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get(), kInputBufferSize);
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) throw Failure("read_text_line " + path_, errno_text());
  }
}

bool TextInput::at_end() {
  if (fd_ < 0) throw Failure("at_end", "file not open");
  if (ended_) return true;
  if (start_ == end_ && !fill()) return true;
  return buffer_[start_] == 0x1A;
}

std::string TextInput::read_line() {
  std::string line;
  read_line(line);
  return line;
}

void TextInput::read_line(std::string& line) { line.assign(read_line_view()); }

std::string_view TextInput::read_line_view() {
  std::string_view line;
  if (!next_line(line)) throw Failure("read_text_line " + path_, "input past end of file");
  return line;
}

bool TextInput::next_line(std::string_view& line) {
  // Most lines lie whole in the buffer, end in LF or CR LF (or a CR whose
  // next byte is in the buffer too) and are handed out in place.
  if (fd_ >= 0 && !ended_ && start_ < end_) {
    const char* data = buffer_.get();
    const std::size_t i = line_stop(data, start_, end_);
    if (i < end_ && (data[i] == '\n' || (data[i] == '\r' && i + 1 < end_))) {
      line = std::string_view(data + start_, i - start_);
      start_ = i + 1;
      if (data[i] == '\r' && data[start_] == '\n') ++start_;
      return true;
    }
  }
  if (at_end()) return false;
  line = gather_line();
  return true;
}

std::string_view TextInput::gather_line() {
  // A line that crosses the buffer's end, or holds a NUL, is gathered in
  // spill_; one that ends the file at 0x1A stops in front of it.
  bool spilled = false;
  spill_.clear();
  for (;;) {
    if (start_ == end_ && !fill()) return spill_;  // the last line has no end
    const char* data = buffer_.get();
    const std::size_t from = start_;
    const std::size_t i = line_stop(data, from, end_);
    start_ = i;
    if (i == end_) {
      spill_.append(data + from, i - from);
      spilled = true;
      continue;
    }
    const char c = data[i];
    ++start_;
    if (c == 0) {  // NUL bytes are dropped
      spill_.append(data + from, i - from);
      spilled = true;
      continue;
    }
    std::string_view line(data + from, i - from);
    if (spilled) {
      spill_.append(line);
      line = spill_;
    }
    if (c == 0x1A) {
      ended_ = true;
      --start_;  // the file ends here; the byte stays unread
      return line;
    }
    if (c == '\r') {
      if (start_ == end_) {
        // The LF that may follow is not read yet: keep the line before the
        // buffer is filled again.
        if (!spilled) spill_.assign(line);
        line = spill_;
        if (!fill()) return line;
      }
      if (buffer_[start_] == '\n') ++start_;
    }
    return line;
  }
}

void TextInput::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---- TextOutput ----

TextOutput::~TextOutput() {
  if (fd_ < 0) return;
  if (!temp_path_.empty()) {
    abandon();
    return;
  }
  try {
    close();
  } catch (const Failure&) {
    // Nobody is left to tell: a failure that mattered was reported by close.
  }
}

void TextOutput::opened(int fd, const std::string& path) {
  fd_ = fd;
  path_ = path;
  used_ = 0;
  room_ = capacity_;
}

void TextOutput::open_mode(const std::string& name, int flags) {
  abandon();
  std::string path = resolve_name(name);
  if (!exists(path)) path = resolve_name(name, true);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) throw OutputFailure("open " + name, errno_text());
  opened(fd, path);
}

void TextOutput::open_append(const std::string& name) { open_mode(name, O_APPEND); }
void TextOutput::open_output(const std::string& name) { open_mode(name, O_TRUNC); }

void TextOutput::open_new(const std::string& name, bool old_file_stays) {
  abandon();
  std::string path = resolve_name(name);
  if (!exists(path)) path = resolve_name(name, true);
  if (old_file_stays) {
    // The old file could not be deleted: it is emptied, if it is a plain
    // file of one name. Opened without waiting, so that a FIFO holds
    // nothing up before it is refused.
    Descriptor out{::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (out.fd >= 0) {
      struct stat st;
      if (::fstat(out.fd, &st) != 0) throw OutputFailure("open " + name, errno_text());
      if (!S_ISREG(st.st_mode)) throw OutputFailure("open " + name, not_plain_text(st));
      if (st.st_nlink > 1)
        throw OutputFailure("open " + name, "has other names too, which are not written through");
      if (::ftruncate(out.fd, 0) != 0) throw OutputFailure("open " + name, errno_text());
      ::fcntl(out.fd, F_SETFL, ::fcntl(out.fd, F_GETFL) & ~O_NONBLOCK);
      opened(out.fd, path);
      out.fd = -1;
      return;
    }
    if (errno == ELOOP) throw OutputFailure("open " + name, kLinkRefused);
    if (errno != ENOENT) throw OutputFailure("open " + name, errno_text());
    // Gone since: made anew, as when the delete went through.
  }
  // Created, never opened: whatever took the name after the delete (a link
  // planted in a shared folder, say) stays untouched.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    throw OutputFailure("open " + name, errno == EEXIST
                                            ? "a file of that name appeared after the old one was deleted"
                                            : errno_text());
  opened(fd, path);
}

void TextOutput::open_replacing(const std::string& name, unsigned mode, bool keep_old_contents) {
  abandon();
  std::string path = resolve_name(name);
  if (!exists(path)) path = resolve_name(name, true);
  struct stat old;
  const bool taken = ::lstat(path.c_str(), &old) == 0;
  if (taken && S_ISDIR(old.st_mode)) throw OutputFailure("open " + name, "is a directory");
  replaces_file_ = taken && S_ISREG(old.st_mode);
  replaced_device_ = replaces_file_ ? old.st_dev : 0;
  replaced_inode_ = replaces_file_ ? old.st_ino : 0;

  // Beside the name, in the same folder, so that the rename cannot cross
  // file systems; hidden, and short enough for any name.
  const std::string temp_stem =
      folder_of(path) + "." + last_component(path).substr(0, 200) + ".";
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp_path_ = temp_stem + temporary_suffix();
    fd = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      const std::string reason = errno_text();
      temp_path_.clear();
      throw OutputFailure("open " + name, reason);
    }
  }
  opened(fd, path);
  if (!keep_old_contents || !replaces_file_) return;

  // The old file's bytes and permission bits, read from the plain file the
  // name held (a link or anything else is replaced, not read through).
  Descriptor in{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat st;
  if (in.fd < 0 && (errno == ENOENT || errno == ELOOP)) return;  // gone since
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0) {
    const std::string reason = errno_text();
    abandon();
    throw OutputFailure("read " + path, reason);
  }
  if (!S_ISREG(st.st_mode)) return;
  if (::fchmod(fd_, st.st_mode & 0777) != 0) {
    const std::string reason = errno_text();
    abandon();
    throw OutputFailure("open " + name, reason);
  }
  copy_from(in.fd, path, true);
}

void TextOutput::append_file(const std::string& source) {
  if (fd_ < 0) throw OutputFailure("write", "file not open");
  Descriptor in{open_plain_file(resolve_name(source), source, true)};
  struct stat st;
  if (::fstat(in.fd, &st) != 0) throw Failure("open_input " + source, errno_text());
  if (replaces_file_ && st.st_dev == replaced_device_ && st.st_ino == replaced_inode_)
    throw OutputFailure("copy " + source + " " + path_, "a file cannot be copied onto itself");
  copy_from(in.fd, source, false);
}

// The bytes of `in_fd` behind what was written. A failure to read is the
// source's (Failure), or the output's when the source is its own old file.
void TextOutput::copy_from(int in_fd, const std::string& source, bool source_is_output) {
  write_pending();
  // The kernel copies between files itself where it can; what it leaves
  // (all of it where it cannot, or under a test's writes) goes through the
  // buffer, which also meets any error again and reports it.
  if (!g_output_write) {
    for (;;) {
      const ssize_t n = ::copy_file_range(in_fd, nullptr, fd_, nullptr, std::size_t{1} << 30, 0);
      if (n > 0 || (n < 0 && errno == EINTR)) continue;
      break;
    }
  }
  if (room_ == 0) make_room(kOutputBufferSize);
  for (;;) {
    const ssize_t n = ::read(in_fd, buffer_.get(), room_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (source_is_output) throw OutputFailure("read " + source, errno_text());
      throw Failure("read " + source, errno_text());
    }
    if (n == 0) break;
    const std::string failure = write_all(fd_, buffer_.get(), static_cast<std::size_t>(n));
    if (!failure.empty()) throw OutputFailure("write " + path_, failure);
  }
}

void TextOutput::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  used_ = 0;
  room_ = 0;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  replaces_file_ = false;
}

void TextOutput::make_room(std::size_t size) {
  if (fd_ < 0) throw OutputFailure("write", "file not open");
  write_pending();
  if (size > capacity_ || !buffer_) {
    capacity_ = std::max(size, kOutputBufferSize);
    buffer_.reset(new char[capacity_]);
  }
  room_ = capacity_;
}

void TextOutput::write_pending() {
  if (used_ == 0) return;
  const std::string failure = write_all(fd_, buffer_.get(), used_);
  used_ = 0;  // written, or lost: a later close must not fail on it again
  if (!failure.empty()) throw OutputFailure("write " + path_, failure);
}

void TextOutput::write_line(std::string_view text) {
  write_text(text);
  write_text("\r\n");
}

void TextOutput::write_number(float x) {
  write_text(number_text(x));
  write_text(" ");
}

void TextOutput::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  std::string failure;
  try {
    write_pending();
  } catch (const Failure& f) {
    failure = f.reason();
  }
  const bool replacing = !temp_path_.empty();
  // A replacing output reaches the disk before it takes the name: after a
  // crash the name holds the old file or the whole new one.
  if (replacing && failure.empty() && ::fsync(fd) != 0 && errno != EINVAL) failure = errno_text();
  fd_ = -1;
  room_ = 0;
  if (::close(fd) != 0 && failure.empty()) failure = errno_text();
  if (replacing) {
    if (failure.empty() && ::rename(temp_path_.c_str(), path_.c_str()) != 0) failure = errno_text();
    if (!failure.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    replaces_file_ = false;
  }
  if (!failure.empty()) throw OutputFailure("close " + path_, failure);
}

}  // namespace vx
