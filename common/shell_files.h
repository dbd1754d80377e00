// Command line, command interpreter, started programs and text files.
//
// Every failing operation throws Failure (common/failure.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_files.h"

namespace vx {

/// The program's arguments joined by single blanks, leading blanks removed,
/// cut at the first CR or NUL, letters a to z raised to A to Z.
std::string command_tail(int argc, char** argv);
/// The same text as typed: letters as they were, blanks at both ends
/// removed. Handed to the opening of the file the command line names: among
/// several files that match a name case-blind, the one spelt so wins.
std::string typed_tail(int argc, char** argv);

/// Removes leading blanks (0x20 only).
constexpr std::string_view trim_leading_blanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}
/// Removes blanks (0x20 only) at both ends.
constexpr std::string_view trim_blanks(std::string_view text) {
  text = trim_leading_blanks(text);
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}
/// ASCII letters raised or lowered; every other byte unchanged.
std::string to_upper_ascii(std::string_view text);
std::string to_lower_ascii(std::string_view text);

/// The file name a command tail gives: blanks at both ends removed, ASCII
/// letters lowered; `if_blank` when nothing is left.
std::string file_name_from_tail(std::string_view tail, std::string_view if_blank = {});

/// The program's arguments in UTF-8, taken once at the start of main: as
/// they are on POSIX; on Windows again from the wide-character command line
/// (the char one is in the ANSI code page).
void utf8_arguments(int& argc, char**& argv);

/// The value of an environment variable in UTF-8, or nullptr when it is
/// unset; valid for the rest of the run.
const char* environment(const char* name);

/// Sets an environment variable (UTF-8) for this program and those it starts.
void set_environment(const char* name, const char* value);

/// Runs `command` through the command interpreter and waits for it; its
/// outcome is not reported, except that a command ended by an interrupt
/// (SIGINT or SIGQUIT; Windows: Ctrl-C, Ctrl-Break) ends this program too,
/// as an interrupt does (terminal::end_as_interrupted). POSIX: $COMSPEC -c,
/// else /bin/sh -c; Windows: %COMSPEC% /c (cmd.exe when unset), the line as
/// it is. Throws Failure when the interpreter itself cannot be started.
void shell_run(const std::string& command);

/// Starts `program` directly (no shell) with `args` as single arguments and
/// waits. A program name without a directory part is looked up on PATH.
/// Returns its exit status (128 + signal when killed; 130 on Windows when
/// Ctrl-C ended it). Throws Failure when it cannot be started.
int start_program(const std::string& program, const std::vector<std::string>& args);

/// True for the exit status of a program that an interrupt ended (130 or
/// 131: SIGINT, SIGQUIT), whether it was killed or ended itself so.
bool interrupt_status(int status);

/// The full path of the running executable, as the system reports it
/// (/proc/self/exe; on Windows the module's own file name).
std::string program_path();
/// The directory part of program_path(), without a trailing separator.
std::string program_directory();

/// The position of the last path separator in `path`, or npos.
std::size_t last_separator(std::string_view path);
/// True when `name` has a directory part (a separator; on Windows a drive).
bool has_directory_part(std::string_view name);
/// The last component of a path ("count.vx" of "examples/count.vx").
std::string_view base_name(std::string_view path);
/// `folder`, the host's separator and `name`.
std::string join_path(std::string_view folder, std::string_view name);

/// The name under which an existing file is found: the exact name when it
/// exists, else (POSIX; Windows names are case-blind by themselves, and the
/// name stays as it is) each path component matched case-blind (of several matches
/// one spelt as a component of `typed` wins, else the first in byte order;
/// `typed` is typed_tail() for the names the command line gives). Unchanged
/// when nothing matches. `for_create`: the directory part is resolved the
/// same way and the last component is kept as given.
std::string resolve_name(const std::string& name, bool for_create = false,
                         std::string_view typed = {});

/// True when `path`, taken as it is, names an entry of the file system (a
/// link that leads nowhere too).
bool entry_exists(const std::string& path);

/// What tells one state of a file from another: which file it is, its size
/// and the times of its last change. Equal stamps: the same file, unchanged
/// as far as the file system tells.
struct FileStamp {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0, changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
/// The stamp of the file `path` names (taken as it is); false when it cannot
/// be examined.
bool file_stamp(const std::string& path, FileStamp& stamp);
/// The stamp of the open file `fd` (a descriptor of host_files.h).
bool file_stamp(int fd, FileStamp& stamp);
/// True when a stamp taken at `now_ns` (real time, nanoseconds since 1970)
/// tells every later change: its times lie so far back that a change made
/// since gets other times, in the steps the file system's clock takes (a
/// tick where it keeps nanoseconds, else up to two seconds). A file changed
/// just before it was examined can be changed again with the same size and
/// times: its stamp is not settled.
bool stamp_is_settled(const FileStamp& stamp, std::int64_t now_ns);

/// Deletes a file (name resolved case-blind, `typed` as for resolve_name);
/// a missing file is a failure.
void delete_file(const std::string& name, std::string_view typed = {});

/// Deletes the old file of an output's name before the output is made anew
/// (name resolved case-blind, `typed` as for resolve_name). True when the
/// name is free now (the file was deleted, or there was none); false when
/// something stays under it (it could not be deleted). Never throws: neither
/// case is a failure.
bool delete_old_file(const std::string& name, std::string_view typed = {});

/// Proves that a file can be read: opens it (name resolved case-blind)
/// without waiting and closes it again. Throws Failure when it is missing,
/// unreadable, or no plain file: a folder, a device or a FIFO (checked
/// before and on the opened file, which a FIFO without writer or a device
/// never holds up).
void check_plain_file(const std::string& name);

/// Which of the standard descriptors 0 to 2 were closed at start.
struct ClosedStandardStreams {
  bool input = false, output = false, error = false;
};
/// At start: opens the null device on each of descriptors 0 to 2 that is
/// closed (Windows: has no standard handle), so that no file the program
/// opens later takes its number (and gets its messages, or is read as its
/// input). In files_*.cpp.
ClosedStandardStreams reopen_closed_standard_streams();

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
/// output itself throws OutputFailure (common/failure.h).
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
  void append_file(const std::string& source);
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
