// The command tail, paths, and the text files with their reading rules and
// CR LF writing, on the descriptor calls of host_files.h. What differs per
// host (names, processes) is in files_*.cpp and process_*.cpp.
#include "common/shell_files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "common/failure.h"
#include "common/host_files.h"
#include "common/number_text.h"
#include "common/terminal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

namespace {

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

std::string program_directory() {
  std::string path = program_path();
  std::size_t separator = last_separator(path);
  return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::size_t last_separator(std::string_view path) {
  return path.find_last_of(host::path_separators());
}

std::string_view base_name(std::string_view path) {
  const std::size_t separator = last_separator(path);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path.push_back(host::path_separator());
  path.append(name);
  return path;
}

bool stamp_is_settled(const FileStamp& stamp, std::int64_t now_ns) {
  // File systems keep times in steps: of the kernel's clock tick (a few
  // milliseconds) where they keep finer times, else of one or two seconds.
  // A change within the step of the last one keeps the times.
  constexpr std::int64_t kNanoseconds = 1000000000;
  constexpr std::int64_t kTickStep = kNanoseconds / 20, kSecondsStep = 2 * kNanoseconds;
  const bool whole_seconds = stamp.modified_ns % kNanoseconds == 0 && stamp.changed_ns % kNanoseconds == 0;
  const std::int64_t step = whole_seconds ? kSecondsStep : kTickStep;
  return std::max(stamp.modified_ns, stamp.changed_ns) < now_ns - step;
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
  if (host::is_directory(path)) throw Failure("open_input " + name, "is a directory");
  int fd = host::open_file(path, host::OpenFor::kRead);
  if (fd < 0) throw Failure("open_input " + name, errno_text());
  if (host::is_directory(fd)) {
    host::close_file(fd);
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
  try {
    close();
  } catch (const Failure&) {
    // Nobody is left to tell: a failure that mattered was reported by close.
  }
}

void TextOutput::open_mode(const std::string& name, std::string_view typed, host::OpenFor how) {
  if (fd_ >= 0) close();
  std::string path = resolve_name(name, false, typed);
  if (!entry_exists(path)) path = resolve_name(name, true, typed);
  int fd = host::open_file(path, how);
  if (fd < 0) throw Failure("open " + name, errno_text());
  fd_ = fd;
  path_ = path;
  used_ = 0;
  room_ = capacity_;
}

void TextOutput::open_append(const std::string& name, std::string_view typed) {
  open_mode(name, typed, host::OpenFor::kAppend);
}
void TextOutput::open_output(const std::string& name, std::string_view typed) {
  open_mode(name, typed, host::OpenFor::kReplace);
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
    const long long n = host::write_file(fd_, buffer_.get() + done, used_ - done);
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
  if (host::close_file(fd) != 0 && failure.empty()) failure = errno_text();
  if (!failure.empty()) throw Failure("close " + path_, failure);
}

}  // namespace vx
