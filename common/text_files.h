// Text files: read line by line with the DOS reading rules, written with
// CR LF, and the outputs that never lose or overwrite what they should not.
//
// Every failing operation throws Failure (core/failure.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/host_files.h"

namespace vx {

/// Proves that a file can be read: opens it (name resolved case-blind)
/// without waiting and closes it again. Throws Failure when it is missing,
/// unreadable, or no plain file: a folder, a device or a FIFO (checked
/// before and on the opened file, which a FIFO without writer or a device
/// never holds up).
void check_plain_file(const std::string& name);

/// Reads a plain file whole, piece by piece into `take` (name resolved
/// case-blind, opened as check_plain_file opens it); `stamp` gets the stamp
/// of the file read. Throws Failure as check_plain_file does, when a read
/// fails, and when the file changed while it was read.
void read_plain_file(const std::string& name, const std::function<void(std::string_view)>& take,
                     FileStamp& stamp);

/// A text file opened for reading, line by line. A CR ends a line and a
/// following LF is skipped, a lone LF ends a line too, NUL bytes are dropped,
/// 0x1A or the physical end ends the file; lines of any length.
class TextInput {
 public:
  TextInput() = default;
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  /// Opens the file (name resolved case-blind, `typed` as for
  /// resolve_name). Throws Failure when it is missing, unreadable or a
  /// directory.
  void open(const std::string& name, std::string_view typed = {});
  /// Opens the running program's own file: the file the system started,
  /// whatever its name holds now (it may have been replaced or deleted).
  /// Failures name it by program_path().
  void open_program_file();
  bool is_open() const { return fd_ >= 0; }
  /// The name under which the file was found.
  const std::string& path() const { return path_; }
  /// The stamp of the open file; false when it cannot be examined.
  bool stamp(FileStamp& stamp) const;
  /// Next read starts at that byte, 1 being the first.
  void seek_byte(long position);
  /// True when no further line can be read.
  bool at_end();
  /// The next line without its end. Throws Failure at the end of the file.
  std::string read_line();
  /// The same as a view, valid until the next read, seek or open.
  std::string_view read_line_view();
  /// The next line as a view into `line`, or false when no further line can
  /// be read (what at_end says): the loop `while (input.next_line(line))`.
  bool next_line(std::string_view& line);
  void close();

 private:
  void opened(int fd, const std::string& path, const std::string& shown);
  std::string_view gather_line();  // the slow way of next_line
  bool fill();  // more bytes in the buffer; false at the physical end
  int fd_ = -1;
  std::string path_;
  static constexpr std::size_t kInputBufferSize = 64 * 1024;
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0, end_ = 0;  // the unread bytes of buffer_
  std::string spill_;  // a line that did not lie whole in buffer_
  bool ended_ = false;  // 0x1A seen
};

/// An output file: opened for appending, emptied, made anew, or written
/// beside its name and put in place when complete. Every failure of the
/// output itself throws OutputFailure (core/failure.h).
class TextOutput {
 public:
  TextOutput() = default;
  /// Closes an output written in place; gives up (abandon) one that was to
  /// replace its name.
  ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  /// Appends to the file (created when missing); open_output empties it.
  /// The name is resolved case-blind (`typed` as for resolve_name); a new
  /// file gets it as formed (so in open_new).
  void open_append(const std::string& name, std::string_view typed = {});
  void open_output(const std::string& name, std::string_view typed = {});
  /// A new output after delete_old_file: with `old_file_stays` false (the
  /// name was free) the file is created, and a name taken since (a link or
  /// a file that appeared after the delete) is refused; with true the old
  /// file is emptied and written. Never writes through a link, into a
  /// device or FIFO, or into a file that has other names too.
  void open_new(const std::string& name, bool old_file_stays, std::string_view typed = {});
  /// A new file that replaces `name` once it is complete: written as a
  /// temporary file beside it, which close() flushes, syncs, closes and
  /// renames over the name. Until then whatever the name holds is untouched;
  /// a failure, abandon() or the end of this object removes the temporary
  /// file. Its mode is `mode` less the umask (POSIX; Windows files have no
  /// such bits); with `keep_old_contents` the bytes of a plain file under
  /// the name come first, and its permission bits stay. A link under the
  /// name is replaced, never followed. Windows: the new file is moved over
  /// the name (which fails while another program has the old one open
  /// without allowing it, a running executable say).
  void open_replacing(const std::string& name, unsigned mode, bool keep_old_contents);
  /// Appends the bytes of the plain file `source` (name resolved case-blind).
  /// Throws Failure when the source cannot be opened or read or is no plain
  /// file (as check_plain_file); OutputFailure when the output fails, when
  /// no descriptor is left to open the source with, or when the source is
  /// the very file this output replaces.
  /// With `checked`: the source must be the file of that stamp (what was
  /// proved before is what is copied), unchanged until the copy is done;
  /// else Failure.
  void append_file(const std::string& source, const FileStamp* checked = nullptr);
  /// Gives up a replacing output: its temporary file is removed and the
  /// name keeps what it held. Closes any other output without reporting.
  void abandon();
  bool is_open() const { return fd_ >= 0; }
  /// Text and CR LF.
  void write_line(std::string_view text);
  /// Text alone.
  void write_text(std::string_view text) {
    std::copy(text.begin(), text.end(), extend(text.size()));
  }
  /// Room for `size` more bytes behind what was written: the caller fills
  /// all of it before the next call.
  char* extend(std::size_t size) {
    if (size > room_ - used_) make_room(size);
    char* at = buffer_.get() + used_;
    used_ += size;
    return at;
  }
  /// number_text(x) and one blank.
  void write_number(float x);
  /// Flushes and closes; a replacing output is synced and put in place.
  /// Throws OutputFailure when data could not be written or the file could
  /// not take its name (the temporary file is removed then).
  void close();

 private:
  void open_mode(const std::string& name, std::string_view typed, host::OpenFor how);
  void close_previous();
  void opened(int fd, const std::string& path);
  void make_room(std::size_t size);  // writes the buffer; grows it for a big piece
  void write_pending();
  void copy_from(int in_fd, const std::string& source, bool source_is_output);
  int fd_ = -1;
  std::string temp_path_;  // a replacing output's temporary file, else empty
  // The plain file a replacing output replaces (its stamp tells which file
  // it is), so that it is never copied onto itself.
  bool replaces_file_ = false;
  FileStamp replaced_;
  // Written in few large pieces: compiled files can be big. room_ is the
  // buffer's size while the file is open, 0 when it is not.
  static constexpr std::size_t kOutputBufferSize = 256 * 1024;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0, room_ = 0, used_ = 0;
  std::string path_;
};

/// For fault tests: every write of an output file's bytes goes through
/// `write` (same contract as host::write_file: the bytes written, or -1 with
/// errno set) instead of the system's; nullptr restores the system's.
using OutputWrite = long long (*)(int fd, const char* data, std::size_t size);
void set_output_write_for_tests(OutputWrite write);

}  // namespace vx
