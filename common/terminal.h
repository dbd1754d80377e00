// The host terminal: input modes, the cursor position, keys, writing to it,
// and the handlers that give the terminal back when the program is
// interrupted. One implementation per host: terminal_posix.cpp (termios and
// escape sequences), terminal_windows.cpp (the Windows console); everything
// else talks to the Console.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::terminal {

/// True when stdout is a terminal that takes the escape sequences the
/// console draws with (Windows: a console in which virtual terminal
/// processing could be switched on).
bool stdout_is_terminal();
bool stdin_is_terminal();
/// True when `fd` is a terminal (Windows: a console), whatever it takes.
bool is_terminal(int fd);

/// Installs the signal handlers. SIGINT, SIGQUIT, SIGTERM, SIGHUP and
/// SIGPIPE (a reader gone) end the program as end_as_interrupted does;
/// SIGXFSZ (a file-size limit) makes the write fail instead, as a full disk
/// does. SIGTSTP gives the terminal its own
/// input mode back before the program stops; SIGCONT takes the key mode
/// again (when it was on) and is reported by take_continued(). A signal
/// ignored at start stays ignored. Windows: Ctrl-C and Ctrl-Break end the
/// program as SIGINT does, closing the console as SIGHUP does; there is no
/// stop.
void install_signal_handlers();

/// Ends the program after a signal (or a command that a signal ended): the
/// pending output written, input read ahead from a file given back, the
/// temporary files removed, the terminal's input mode restored, and on a
/// terminal the text attributes reset and a line end when the cursor is not
/// at the start of a line (or `line_end` is set: a command wrote last), so
/// that the shell's prompt starts on a line of its own. A program in the
/// background (stopped, then killed) leaves the terminal's mode to the
/// shell that has it now and is never stopped on the way. Exit status
/// 128 + `signal`. Async-signal-safe.
[[noreturn]] void end_as_interrupted(int signal, bool line_end = false);

/// Bytes written to stdout's buffer and not yet to stdout, where
/// end_as_interrupted finds them at any moment (a signal handler): `data`
/// holds at least `size` bytes whenever either is read, of which the first
/// `written` reached stdout already. The console's buffer keeps it so.
struct PendingOutput {
  std::atomic<const char*> data{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<std::size_t> written{0};
};
/// The pending output of the console that writes stdout (nullptr: none):
/// end_as_interrupted writes it first, so that an interrupted program loses
/// nothing it printed.
void note_pending_output(const PendingOutput* pending);

/// A temporary file that end_as_interrupted removes (an output written
/// beside its name, not yet renamed into place), until it is forgotten
/// again. A few at a time; more are not noted.
void note_temporary_file(const std::string& path);
void forget_temporary_file(const std::string& path);

/// True when a line end on the terminal is written at once (POSIX). Wine's
/// console draws writes that follow each other closely wrongly (rows drawn
/// twice, text left out), so on Windows and in the browser the console's
/// text goes out in bursts: within a few milliseconds (Console::flush_if_due)
/// and before every wait.
bool flush_at_line_end();

/// What end_as_interrupted must put right on stdout, a terminal: whether
/// text attributes were set, and whether the cursor stands at the start of a
/// line. The console tells after every write.
void note_output(bool attributes_set, bool at_line_start);

/// True once after the program was stopped and continued (SIGCONT) since
/// the last call: the terminal's cursor and colours may have changed.
bool take_continued();

/// The terminal's size on `fd`; false when `fd` is no terminal or tells none.
bool size(int fd, int& columns, int& rows);

/// Switches stdin to non-canonical mode without echo (signals stay on), and
/// back. Nested calls are counted; only the outermost switches.
void enter_key_mode();
void leave_key_mode();

/// Restores the input mode if it is switched; safe to call at any end.
void restore();

/// What a read of the input gave.
enum class Input { kRead, kTimeout, kEnded };

/// What a read of input that is no terminal may take: a key, or the bytes
/// up to and with the next line end. Never more than that from input that
/// others read too (a pipe): a command the program starts, or whoever reads
/// after it, finds every byte the program did not take. From a file more may
/// be read ahead, which give_back_input returns; from a pipe the lines the
/// program took may still wait in it until take_served_input.
enum class Want { kKey, kLine };

/// What read_input keeps about one input from one read to the next (what
/// kind of file it is; POSIX: a pipe of its own that shows what waits in
/// another). One per console.
class InputState {
 public:
  enum class Kind { kUnknown, kFile, kPipe, kStream };
  InputState() = default;
  ~InputState();
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;
  /// True when what was read ahead can be given back (a file).
  bool gives_back() const { return kind == Kind::kFile; }
  /// False when the next read of a line is known not to wait: from a file,
  /// or from a pipe while a whole line is among the bytes seen waiting.
  bool may_wait() const {
    if (kind == Kind::kFile) return false;
    return kind != Kind::kPipe || peeked_from >= peeked_lines;
  }
  /// The bytes served from the copy that still wait in the pipe.
  std::size_t served_in_pipe() const { return peeked_from; }
  /// What was seen waiting in a pipe no longer tells what waits there.
  void forget_peeked() {
    peeked.clear();
    peeked_from = peeked_lines = 0;
  }

  Kind kind = Kind::kUnknown;
  int peek_read = -1, peek_write = -1;
  // A pipe (POSIX): a copy of the bytes that waited in it when it was last
  // looked at, the first peeked_from of them served to the program as its
  // lines and still in the pipe (take_served_input reads them out); the
  // first peeked_lines of them are whole lines (up to the last line end).
  std::string peeked;
  std::size_t peeked_from = 0, peeked_lines = 0;
};

/// Waits up to `timeout_ms` (-1: no limit) for input on `fd` and appends it
/// to `keys`. `terminal` (stdin is the terminal, in key mode): one key, a
/// character (UTF-8) or NUL and the DOS scan code for arrows and function
/// keys, nothing for input that names no key. Else what `want` allows
/// (POSIX: from a file a block of 64 KiB, without waiting; from a pipe a
/// line, served from a copy of what waits there and left in the pipe until
/// take_served_input, or a byte; anything else a byte, read without poll
/// when there is no limit, as shells read). kTimeout also when the program
/// was continued after a stop meanwhile (take_continued).
Input read_input(int fd, bool terminal, int timeout_ms, std::string& keys, Want want, InputState& state);

/// A whole line of the pipe `fd` that waits in the copy read_input keeps of
/// it, appended to `line` without its line end and served as read_input
/// serves a line (left in the pipe until take_served_input). False, and
/// nothing done, when the copy holds no whole line still to serve: then
/// read_input reads on. Saves a line its way through the console's keys.
bool serve_whole_line(int fd, std::string& line, InputState& state);

/// Gives the last `unread` bytes read from `fd`, a file, back to it: its
/// offset moves back by that much. False where that cannot be done.
bool give_back_input(int fd, std::size_t unread, InputState& state);

/// Takes the lines served to the program from the copy of the pipe `fd`
/// out of the pipe, in one read, and forgets the copy: whenever another may
/// read the pipe next (a command, a key read, whoever reads after the
/// program). Nothing to do for any other input.
void take_served_input(int fd, InputState& state);

/// What end_as_interrupted must give back to stdin, a file: `count` bytes
/// read ahead from `fd` that the program has not taken. The console tells
/// after every read and take.
void note_unread_input(int fd, long count);

/// Writes bytes (UTF-8 text and escape sequences) to `fd`, the terminal or
/// a pipe or file: the number written, or -1 with errno set. A descriptor
/// left non-blocking is waited for.
long long write_output(int fd, const char* data, std::size_t size);

/// Asks the terminal for the cursor position (POSIX: the standard report,
/// short timeout). Bytes typed ahead are appended to `typed_ahead`. False
/// when no answer came.
bool query_cursor(int& row, int& col, std::string& typed_ahead);

/// True when `fd` is a pipe (or a socket), not a file or a terminal.
bool is_pipe(int fd);

/// Writes `bytes` to the controlling terminal (not to stdout): the echo of a
/// typed line when stdout is no terminal. Nothing happens without one.
void write_tty(std::string_view bytes);

}  // namespace vx::terminal
