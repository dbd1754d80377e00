// The text files with their reading rules and CR LF writing, and the outputs
// that never lose or overwrite what they should not, on the descriptor calls
// of host_files.h. What differs per host is in files_*.cpp.
#include "common/text_files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

#include "common/files.h"
#include "common/host_files.h"
#include "common/paths.h"
#include "common/terminal.h"
#include "core/failure.h"
#include "core/number_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

// ---- plain files, old outputs ----

namespace {

// What a file is when it is no plain file, for messages.
const char* not_plain_text(host::FileKind kind) {
  return kind == host::FileKind::kDirectory ? "is a directory" : "not a plain file";
}

// Closes a descriptor when it goes out of scope, unless it was handed on.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) host::close_file(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Opens a file that must be a plain file for reading, without waiting:
// a name that is no plain file is refused before it is opened (opening a
// device can do something), and the opened file is checked again (the name
// may have changed in between). `for_output`: the file is copied into an
// output, which a lack of descriptors fails as much as the source
// (OutputFailure then).
int open_plain_file(const std::string& path, const std::string& shown, bool for_output = false) {
  const std::string operation = "open_input " + shown;
  const host::FileKind named = host::file_kind(path, true);
  if (named == host::FileKind::kMissing) throw Failure(operation, errno_text());
  if (named != host::FileKind::kPlain) throw Failure(operation, not_plain_text(named));
  Descriptor in{host::open_file(path, host::OpenFor::kReadNoWait)};
  if (in.fd < 0 && for_output && (errno == EMFILE || errno == ENFILE))
    throw OutputFailure(operation, errno_text());
  if (in.fd < 0) throw Failure(operation, errno_text());
  const host::FileKind opened = host::file_kind(in.fd);
  if (opened == host::FileKind::kMissing) throw Failure(operation, errno_text());
  if (opened != host::FileKind::kPlain) throw Failure(operation, not_plain_text(opened));
  return in.release();
}

// The writes of output files; fault tests put their own in its place.
OutputWrite g_output_write = nullptr;

// Writes all bytes; the reason of the failure otherwise.
std::string write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const long long n = g_output_write ? g_output_write(fd, data, size) : host::write_file(fd, data, size);
    if (n <= 0) return n < 0 ? errno_text() : "nothing written";
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

// Eight letters that differ from one call to the next and from process to
// process, for temporary names (which are created exclusively: a name that
// is taken is simply tried again).
std::string temporary_suffix() {
  static unsigned long long seed = [] {
    unsigned long long bits = 0;
    try {
      bits = std::random_device{}();
    } catch (const std::exception&) {
      // No source of randomness: the clock below still varies.
    }
    return bits << 32;
  }();
  static unsigned long long counter = 0;
  unsigned long long x = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= seed ^ (++counter * 0x9E3779B97F4A7C15ULL);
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

}  // namespace

void check_plain_file(const std::string& name) {
  Descriptor in{open_plain_file(resolve_name(name), name)};
}

void read_plain_file(const std::string& name, const std::function<void(std::string_view)>& take,
                     FileStamp& stamp) {
  Descriptor in{open_plain_file(resolve_name(name), name)};
  const std::string operation = "read " + name;
  if (!file_stamp(in.fd, stamp)) throw Failure(operation, errno_text());
  constexpr std::size_t kPiece = 64 * 1024;
  const auto piece = std::make_unique<char[]>(kPiece);
  for (;;) {
    const long long n = host::read_file(in.fd, piece.get(), kPiece);
    if (n < 0) throw Failure(operation, errno_text());
    if (n == 0) break;
    take(std::string_view(piece.get(), static_cast<std::size_t>(n)));
  }
  FileStamp after;
  if (!file_stamp(in.fd, after)) throw Failure(operation, errno_text());
  if (!(after == stamp)) throw Failure(operation, "the file changed while it was read");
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

void TextInput::open(const std::string& name, std::string_view typed) {
  close();
  std::string path = resolve_name(name, false, typed);
  if (host::is_directory(path)) throw Failure("open_input " + name, "is a directory");
  opened(host::open_file(path, host::OpenFor::kRead), path, name);
}

void TextInput::open_program_file() {
  close();
  const std::string shown = program_path();
  opened(host::open_program_file(), shown, shown);
}

// The descriptor `fd` (-1: the opening failed) becomes the input.
void TextInput::opened(int fd, const std::string& path, const std::string& shown) {
  if (fd < 0) throw Failure("open_input " + shown, errno_text());
  if (host::is_directory(fd)) {
    host::close_file(fd);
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

bool TextInput::stamp(FileStamp& stamp) const { return fd_ >= 0 && file_stamp(fd_, stamp); }

void TextInput::seek_byte(long position) {
  if (fd_ < 0) throw Failure("seek_byte", "file not open");
  if (!host::seek_file(fd_, position - 1)) throw Failure("seek_byte " + path_, errno_text());
  start_ = end_ = 0;
  ended_ = false;
}

bool TextInput::fill() {
  start_ = end_ = 0;
  for (;;) {
    const long long n = host::read_file(fd_, buffer_.get(), kInputBufferSize);
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    throw Failure("read_text_line " + path_, errno_text());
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
  if (fd_ >= 0) host::close_file(fd_);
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

// An output still open when another is opened: one written in place is
// closed (what it holds stays), one that was to replace its name is given up.
void TextOutput::close_previous() {
  if (temp_path_.empty()) close();
  abandon();
}

void TextOutput::opened(int fd, const std::string& path) {
  fd_ = fd;
  path_ = path;
  used_ = 0;
  room_ = capacity_;
}

void TextOutput::open_mode(const std::string& name, std::string_view typed, host::OpenFor how) {
  close_previous();
  std::string path = resolve_name(name, false, typed);
  if (!entry_exists(path)) path = resolve_name(name, true, typed);
  int fd = host::open_file(path, how);
  if (fd < 0) throw OutputFailure("open " + name, errno_text());
  opened(fd, path);
}

void TextOutput::open_append(const std::string& name, std::string_view typed) {
  open_mode(name, typed, host::OpenFor::kAppend);
}
void TextOutput::open_output(const std::string& name, std::string_view typed) {
  open_mode(name, typed, host::OpenFor::kReplace);
}

void TextOutput::open_new(const std::string& name, bool old_file_stays, std::string_view typed) {
  close_previous();
  std::string path = resolve_name(name, false, typed);
  if (!entry_exists(path)) path = resolve_name(name, true, typed);
  const std::string operation = "open " + name;
  if (old_file_stays) {
    // The old file could not be deleted: it is emptied, if it is a plain
    // file of one name. Opened without waiting, so that a FIFO holds
    // nothing up before it is refused.
    Descriptor out{host::open_file(path, host::OpenFor::kWriteExisting)};
    if (out.fd >= 0) {
      unsigned names = 1;
      const host::FileKind kind = host::file_kind(out.fd, &names);
      if (kind == host::FileKind::kMissing) throw OutputFailure(operation, errno_text());
      if (kind != host::FileKind::kPlain) throw OutputFailure(operation, not_plain_text(kind));
      if (names > 1) throw OutputFailure(operation, "has other names too, which are not written through");
      if (!host::truncate_file(out.fd)) throw OutputFailure(operation, errno_text());
      opened(out.release(), path);
      return;
    }
    if (errno == ELOOP) throw OutputFailure(operation, kLinkRefused);
    if (errno != ENOENT) throw OutputFailure(operation, errno_text());
    // Gone since: made anew, as when the delete went through.
  }
  // Created, never opened: whatever took the name after the delete (a link
  // planted in a shared folder, say) stays untouched.
  const int fd = host::open_file(path, host::OpenFor::kCreate);
  if (fd < 0)
    throw OutputFailure(operation, errno == EEXIST ? "a file of that name appeared after the old one was deleted"
                                                   : errno_text());
  opened(fd, path);
}

void TextOutput::open_replacing(const std::string& name, unsigned mode, bool keep_old_contents) {
  close_previous();
  std::string path = resolve_name(name);
  if (!entry_exists(path)) path = resolve_name(name, true);
  const host::FileKind old_kind = host::file_kind(path, false);
  if (old_kind == host::FileKind::kDirectory) throw OutputFailure("open " + name, "is a directory");
  replaces_file_ = old_kind == host::FileKind::kPlain && file_stamp(path, replaced_);

  // Beside the name, in the same folder, so that the rename cannot cross
  // file systems; hidden, and short enough for any name.
  const std::size_t separator = last_separator(path);
  const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string temp_stem = folder + "." + std::string(base_name(path).substr(0, 200)) + ".";
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp_path_ = temp_stem + temporary_suffix();
    fd = host::open_file(temp_path_, host::OpenFor::kCreate, mode);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) {
      const std::string reason = errno_text();
      temp_path_.clear();
      replaces_file_ = false;
      throw OutputFailure("open " + name, reason);
    }
  }
  // Removed at every end: here, or by an end through a signal.
  terminal::note_temporary_file(temp_path_);
  opened(fd, path);
  if (!keep_old_contents || !replaces_file_) return;

  // The old file's bytes and permission bits, read from the plain file the
  // name held (anything that took its place since, a link say, is replaced,
  // not read through).
  Descriptor in{host::open_file(path, host::OpenFor::kReadNoWait)};
  if (in.fd < 0 && errno == ENOENT) return;  // gone since
  FileStamp now;
  if (in.fd < 0 || !file_stamp(in.fd, now)) {
    const std::string reason = errno_text();
    abandon();
    throw OutputFailure("read " + path, reason);
  }
  if (now.device != replaced_.device || now.inode != replaced_.inode) return;
  if (!host::copy_permissions(in.fd, fd_)) {
    const std::string reason = errno_text();
    abandon();
    throw OutputFailure("open " + name, reason);
  }
  copy_from(in.fd, path, true);
}

void TextOutput::append_file(const std::string& source, const FileStamp* checked) {
  if (fd_ < 0) throw OutputFailure("write", "file not open");
  Descriptor in{open_plain_file(resolve_name(source), source, true)};
  FileStamp stamp;
  if (!file_stamp(in.fd, stamp)) throw Failure("open_input " + source, errno_text());
  if (replaces_file_ && stamp.device == replaced_.device && stamp.inode == replaced_.inode)
    throw OutputFailure("copy " + source + " " + path_, "a file cannot be copied onto itself");
  constexpr const char* kChanged = "not the file it was when it was checked";
  if (checked && !(stamp == *checked)) throw Failure("open_input " + source, kChanged);
  copy_from(in.fd, source, false);
  if (checked && (!file_stamp(in.fd, stamp) || !(stamp == *checked))) throw Failure("read " + source, kChanged);
}

// The bytes of `in_fd` behind what was written. A failure to read is the
// source's (Failure), or the output's when the source is its own old file.
void TextOutput::copy_from(int in_fd, const std::string& source, bool source_is_output) {
  write_pending();
  // The system copies between files itself where it can; what it leaves
  // (all of it where it cannot, or under a test's writes) goes through the
  // buffer, which also meets any error again and reports it.
  if (!g_output_write) host::copy_by_system(in_fd, fd_);
  if (room_ == 0) make_room(kOutputBufferSize);
  for (;;) {
    const long long n = host::read_file(in_fd, buffer_.get(), room_);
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
  if (fd_ >= 0) host::close_file(fd_);
  fd_ = -1;
  used_ = 0;
  room_ = 0;
  if (!temp_path_.empty()) {
    host::remove_file(temp_path_);
    terminal::forget_temporary_file(temp_path_);
  }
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
  if (replacing && failure.empty() && !host::sync_file(fd)) failure = errno_text();
  fd_ = -1;
  room_ = 0;
  if (host::close_file(fd) != 0 && failure.empty()) failure = errno_text();
  if (replacing) {
    if (failure.empty() && !host::rename_over(temp_path_, path_)) failure = errno_text();
    if (!failure.empty()) host::remove_file(temp_path_);
    terminal::forget_temporary_file(temp_path_);
    temp_path_.clear();
    replaces_file_ = false;
  }
  if (!failure.empty()) throw OutputFailure("close " + path_, failure);
}

}  // namespace vx
