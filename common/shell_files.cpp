// Command line and text files on the host: case-blind names, the text reading
// rules, CR LF writing. The command interpreter, started programs and the
// program's own path differ by host: process_posix.cpp, process_web.cpp.
#include "common/shell_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "common/failure.h"
#include "common/number_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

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

// The arguments joined by single blanks, leading blanks removed, cut at the
// first CR or NUL: the command tail before its letters are raised.
std::string joined_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  tail = std::string(trim_leading_blanks(tail));
  std::size_t cut = tail.find_first_of(std::string_view("\r\0", 2));
  if (cut != std::string::npos) tail.resize(cut);
  return tail;
}

}  // namespace

std::string command_tail(int argc, char** argv) { return to_upper_ascii(joined_tail(argc, argv)); }

std::string typed_tail(int argc, char** argv) {
  return std::string(trim_blanks(joined_tail(argc, argv)));
}

std::string file_name_from_tail(std::string_view tail, std::string_view if_blank) {
  std::string name = to_lower_ascii(trim_blanks(tail));
  return name.empty() ? std::string(if_blank) : name;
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

bool interrupt_status(int status) {
  return status == 128 + SIGINT || status == 128 + SIGQUIT;
}

std::string program_directory() {
  std::string path = program_path();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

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

bool file_stamp(const std::string& path, FileStamp& stamp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  constexpr std::int64_t kNanoseconds = 1000000000;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified_ns = std::int64_t{st.st_mtim.tv_sec} * kNanoseconds + st.st_mtim.tv_nsec;
  stamp.changed_ns = std::int64_t{st.st_ctim.tv_sec} * kNanoseconds + st.st_ctim.tv_nsec;
  return true;
}

void delete_file(const std::string& name, std::string_view typed) {
  std::string path = resolve_name(name, false, typed);
  if (::unlink(path.c_str()) != 0) throw Failure("delete_file " + name, errno_text());
}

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

void TextInput::open(const std::string& name, std::string_view typed) {
  close();
  std::string path = resolve_name(name, false, typed);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("open_input " + name, errno_text());
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Failure("open_input " + name, "is a directory");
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

std::string TextInput::read_line() { return std::string(read_line_view()); }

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
  try {
    close();
  } catch (const Failure&) {
    // Nobody is left to tell: a failure that mattered was reported by close.
  }
}

void TextOutput::open_mode(const std::string& name, std::string_view typed, int flags) {
  if (fd_ >= 0) close();
  std::string path = resolve_name(name, false, typed);
  if (!entry_exists(path)) path = resolve_name(name, true, typed);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) throw Failure("open " + name, errno_text());
  fd_ = fd;
  path_ = path;
  used_ = 0;
  room_ = capacity_;
}

void TextOutput::open_append(const std::string& name, std::string_view typed) {
  open_mode(name, typed, O_APPEND);
}
void TextOutput::open_output(const std::string& name, std::string_view typed) {
  open_mode(name, typed, O_TRUNC);
}

void TextOutput::make_room(std::size_t size) {
  if (fd_ < 0) throw Failure("write", "file not open");
  write_pending();
  if (size > capacity_) {
    capacity_ = std::max(size, kOutputBufferSize);
    buffer_.reset(new char[capacity_]);
  }
  room_ = capacity_;
}

void TextOutput::write_pending() {
  std::size_t done = 0;
  while (done < used_) {
    ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string reason = n < 0 ? errno_text() : "nothing written";
      used_ = 0;  // lost: a later close must not fail on it again
      throw Failure("write " + path_, reason);
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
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
  fd_ = -1;
  room_ = 0;
  if (::close(fd) != 0 && failure.empty()) failure = errno_text();
  if (!failure.empty()) throw Failure("close " + path_, failure);
}

}  // namespace vx
