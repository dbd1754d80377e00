// The host terminal on Windows: the console. The console model's drawing
// (its escape sequences, drawing_commands.h) is carried out through the
// console's own functions: characters and attributes written into the
// cells, the cursor set, the visible rows filled and a region of them
// scrolled. That works on every Windows console, with or without virtual
// terminal processing, and on Wine's, which takes that mode and then shows
// the sequences as text. Keys come as console input events; the modes are
// given back on Ctrl-C and Ctrl-Break. Standard streams are in binary mode
// from the start, so a pipe or file gets the transcript byte for byte as on
// POSIX.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/terminal.h"
#include "common/terminal_windows.h"

#include "common/wide_text_windows.h"
#include "core/drawing_commands.h"
#include "core/key_decoder.h"

namespace vx::terminal {

namespace {

// The console's output code page before this program made it UTF-8 (0:
// unchanged), given back at the end.
volatile UINT g_saved_code_page = 0;

void restore_code_page() {
  if (const UINT page = ::InterlockedExchange(reinterpret_cast<volatile LONG*>(&g_saved_code_page), 0))
    ::SetConsoleOutputCP(page);
}

// From the start: no CR is ever inserted in front of a LF, on stdin, stdout
// or stderr; and bytes written to the console as they are (diagnostics on
// stderr, --help) are read as UTF-8, as the console model's text is.
struct StandardStreams {
  StandardStreams() {
    ::_setmode(0, _O_BINARY);
    ::_setmode(1, _O_BINARY);
    ::_setmode(2, _O_BINARY);
    const UINT page = ::GetConsoleOutputCP();
    if (page != 0 && page != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
      g_saved_code_page = page;
      std::atexit(restore_code_page);
    }
  }
} g_standard_streams;

// Reached from the Ctrl-C handler (which runs on a thread of its own), so
// kept here alone: the modes to give back and whether they are switched.
DWORD g_saved_input_mode = 0;
volatile LONG g_input_switched = 0;
int g_key_mode_depth = 0;
volatile LONG g_output_terminal = 0;
volatile LONG g_at_line_start = 0;
// A high surrogate whose low half is the next key event.
wchar_t g_pending_high = 0;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool is_console(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

void restore_input() {
  if (::InterlockedExchange(&g_input_switched, 0))
    ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), g_saved_input_mode);
}

// Writes UTF-8 text to a console handle.
bool write_console(HANDLE out, std::string_view text) {
  const std::wstring wide = host::to_wide(text);
  for (std::size_t done = 0; done < wide.size();) {
    DWORD n = 0;
    if (!::WriteConsoleW(out, wide.data() + done, static_cast<DWORD>(wide.size() - done), &n, nullptr) ||
        n == 0)
      return false;
    done += n;
  }
  return true;
}

// The console model's drawing on the screen buffer of `out`, through the
// console's functions. Rows of the drawing count from the top of the
// console's window; cells are written where the cursor stands without
// moving it, so that nothing wraps or scrolls on its own (the last cell of
// the last row included); the cursor is set once at the end of each write.
class ScreenBuffer {
 public:
  // False when the console took nothing (it went away). One draw at a time:
  // the Ctrl-C handler, on a thread of its own, may draw what is pending.
  bool draw(HANDLE out, std::string_view bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(out, &info)) return false;
    if (!own_attributes_known_) {
      own_attributes_ = info.wAttributes;
      own_attributes_known_ = true;
    }
    window_top_ = info.srWindow.Top;
    window_rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    width_ = info.dwSize.X;
    height_ = info.dwSize.Y;
    x_ = info.dwCursorPosition.X;
    y_ = info.dwCursorPosition.Y;
    pending_.append(bytes);
    std::string_view rest = pending_;
    bool ok = true;
    while (!rest.empty() && ok) {
      std::size_t length = 0;
      const DrawCommand command = next_draw_command(rest, length, fg_, bg_, blink_);
      if (length == 0) break;  // a sequence whose rest comes with the next write
      ok = carry_out(out, command);
      rest.remove_prefix(length);
    }
    pending_.erase(0, pending_.size() - rest.size());
    const SHORT x = static_cast<SHORT>(x_ < width_ ? x_ : width_ - 1);
    return ::SetConsoleCursorPosition(out, COORD{x, static_cast<SHORT>(y_)}) && ok;
  }

 private:
  WORD attributes() const {
    WORD a = own_attributes_ & 0xFF;
    if (fg_ >= 0) a = static_cast<WORD>((a & 0xF0) | fg_);  // DOS colours are the console's
    if (bg_ >= 0) a = static_cast<WORD>((a & 0x0F) | bg_ << 4);
    return a;  // blinking shows as its colour: the console has no blink
  }

  // Cells with their characters and attributes in one call, row `y` from
  // column `x` on (Wine's console shows cells whose characters and
  // attributes were written apart in stale colours).
  bool put_cells(HANDLE out, int x, int y, int columns, int rows, std::wstring_view text) {
    cells_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      cells_[i].Char.UnicodeChar = i < text.size() ? text[i] : L' ';
      cells_[i].Attributes = attributes();
    }
    SMALL_RECT area{static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x + columns - 1),
                    static_cast<SHORT>(y + rows - 1)};
    return ::WriteConsoleOutputW(out, cells_.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                                 COORD{0, 0}, &area);
  }

  // `rows` rows from row `y` blanked in the current colours.
  bool blank_rows(HANDLE out, int y, int rows) {
    rows = std::min(rows, height_ - y);
    return rows <= 0 || put_cells(out, 0, y, width_, rows, {});
  }

  bool carry_out(HANDLE out, const DrawCommand& command) {
    using Kind = DrawCommand::Kind;
    switch (command.kind) {
      case Kind::kText: {
        if (x_ >= width_ || y_ >= height_) return true;  // past the edge: not shown
        const std::wstring wide = host::to_wide(command.text);
        const int written = std::min(static_cast<int>(wide.size()), width_ - x_);
        if (!put_cells(out, x_, y_, written, 1, wide)) return false;
        x_ += written;
        return true;
      }
      case Kind::kColors:
        fg_ = command.fg;
        bg_ = command.bg;
        blink_ = command.blink;
        return true;
      case Kind::kMove:
        y_ = std::min(window_top_ + command.row - 1, height_ - 1);
        x_ = std::min(command.col - 1, width_ - 1);
        return true;
      case Kind::kRegion:
        region_top_ = command.top;
        region_bottom_ = command.bottom;
        return true;
      case Kind::kWholeScreen:
        region_top_ = region_bottom_ = 0;
        return true;
      case Kind::kLineFeed: {
        // At the bottom of the region (or of the window) the rows scroll up.
        const int top = window_top_ + (region_top_ ? region_top_ - 1 : 0);
        const int bottom = region_bottom_ ? window_top_ + region_bottom_ - 1 : window_top_ + window_rows_ - 1;
        if (y_ != bottom || bottom >= height_) {
          if (y_ < height_ - 1) ++y_;
          return true;
        }
        if (bottom > top) {
          const SMALL_RECT moved{0, static_cast<SHORT>(top + 1), static_cast<SHORT>(width_ - 1),
                                 static_cast<SHORT>(bottom)};
          CHAR_INFO fill;
          fill.Char.UnicodeChar = L' ';
          fill.Attributes = attributes();
          if (!::ScrollConsoleScreenBufferW(out, &moved, nullptr, COORD{0, static_cast<SHORT>(top)}, &fill))
            return false;
        }
        return blank_rows(out, bottom, 1);
      }
      case Kind::kReturn:
        x_ = 0;
        return true;
      case Kind::kClear:
        return blank_rows(out, window_top_, window_rows_);
      case Kind::kBell: {
        DWORD n = 0;
        return ::WriteConsoleW(out, L"\a", 1, &n, nullptr);
      }
      case Kind::kOther: return true;
    }
    return true;
  }

  WORD own_attributes_ = 0x07;  // the console's colours when the program began
  bool own_attributes_known_ = false;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  int region_top_ = 0, region_bottom_ = 0;  // 0: the whole window
  int window_top_ = 0, window_rows_ = 25, width_ = 80, height_ = 25;
  int x_ = 0, y_ = 0;
  std::string pending_;  // an escape sequence cut short by the end of a write
  std::vector<CHAR_INFO> cells_;
  std::mutex mutex_;
};

ScreenBuffer g_screen;

// The console itself, whatever stdout is; nullptr when there is none.
HANDLE console_output() {
  static const HANDLE console = [] {
    HANDLE h = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
  }();
  return console;
}

// Ctrl-C and Ctrl-Break interrupt as SIGINT does, closing the console hangs
// up as SIGHUP does.
BOOL WINAPI on_control(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) end_as_interrupted(2);
  if (type == CTRL_CLOSE_EVENT) end_as_interrupted(1);
  return FALSE;
}

std::string utf8_of(unsigned code_point) {
  std::string out;
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code_point >> 6));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code_point >> 12));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code_point >> 18));
    out.push_back(static_cast<char>(0x80 | (code_point >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return out;
}

std::string scan_key(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// One key from the console's input events, waiting up to `timeout_ms`.
Input read_console_key(HANDLE in, int timeout_ms, std::string& keys) {
  const DWORD started = ::GetTickCount();
  for (;;) {
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      const DWORD passed = ::GetTickCount() - started;
      wait = passed >= static_cast<DWORD>(timeout_ms) ? 0 : static_cast<DWORD>(timeout_ms) - passed;
    }
    const DWORD ready = ::WaitForSingleObject(in, wait);
    if (ready == WAIT_TIMEOUT) return Input::kTimeout;
    if (ready != WAIT_OBJECT_0) return Input::kEnded;
    INPUT_RECORD record;
    DWORD n = 0;
    if (!::ReadConsoleInputW(in, &record, 1, &n)) return Input::kEnded;
    if (n == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const unsigned unit = key.uChar.UnicodeChar;
    std::string decoded;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      g_pending_high = static_cast<wchar_t>(unit);
      continue;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!g_pending_high) continue;
      decoded = utf8_of(0x10000 + ((g_pending_high - 0xD800u) << 10) + (unit - 0xDC00u));
      g_pending_high = 0;
    } else {
      decoded = console_key(key.wVirtualKeyCode, unit);
    }
    if (decoded.empty()) continue;  // a shift key alone, or one DOS had no code for
    for (WORD i = 0; i < (key.wRepeatCount ? key.wRepeatCount : 1); ++i) keys += decoded;
    return Input::kRead;
  }
}

// One byte of a pipe or a file. A pipe is asked how much it holds, so that a
// wait ends in time; a file or device is read at once.
Input read_plain_byte(int fd, int timeout_ms, std::string& keys) {
  HANDLE in = handle_of(fd);
  if (::GetFileType(in) == FILE_TYPE_PIPE) {
    const DWORD started = ::GetTickCount();
    for (;;) {
      DWORD available = 0;
      if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) break;  // ended: read says so
      if (available > 0) break;
      if (timeout_ms >= 0 && ::GetTickCount() - started >= static_cast<DWORD>(timeout_ms))
        return Input::kTimeout;
      ::Sleep(10);
    }
  }
  unsigned char byte;
  if (::_read(fd, &byte, 1) != 1) return Input::kEnded;
  keys.push_back(static_cast<char>(byte));
  return Input::kRead;
}

}  // namespace

bool stdout_is_terminal() { return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }
bool stdin_is_terminal() { return is_console(::GetStdHandle(STD_INPUT_HANDLE)); }
bool is_terminal(int fd) { return is_console(handle_of(fd)); }

void install_signal_handlers() { ::SetConsoleCtrlHandler(on_control, TRUE); }

namespace {

// The console's output not yet written, and the temporary files to remove.
std::atomic<const PendingOutput*> g_pending_output{nullptr};
constexpr std::size_t kTemporarySlots = 4;
std::wstring g_temporary_paths[kTemporarySlots];
std::atomic<bool> g_temporary_noted[kTemporarySlots] = {};

void write_pending_output() {
  const PendingOutput* pending = g_pending_output.load();
  if (!pending) return;
  const char* data = pending->data.load();
  const std::size_t size = pending->size.load(), written = pending->written.load();
  if (data && written < size) write_output(1, data + written, size - written);
}

}  // namespace

bool flush_at_line_end() { return false; }

void note_pending_output(const PendingOutput* pending) { g_pending_output.store(pending); }

void note_temporary_file(const std::string& path) {
  for (std::size_t i = 0; i < kTemporarySlots; ++i) {
    if (g_temporary_noted[i]) continue;
    g_temporary_paths[i] = host::to_wide(path);
    g_temporary_noted[i] = true;
    return;
  }
}

void forget_temporary_file(const std::string& path) {
  const std::wstring wide = host::to_wide(path);
  for (std::size_t i = 0; i < kTemporarySlots; ++i)
    if (g_temporary_noted[i] && g_temporary_paths[i] == wide) g_temporary_noted[i] = false;
}

void end_as_interrupted(int signal, bool line_end) {
  write_pending_output();
  for (std::size_t i = 0; i < kTemporarySlots; ++i) {
    if (!g_temporary_noted[i]) continue;
    // Opened sharing its deletion: gone once the process lets go of it.
    ::DeleteFileW(g_temporary_paths[i].c_str());
  }
  if (g_output_terminal) {
    // The drawing never changes the console's own colours: nothing to reset.
    if (line_end || !g_at_line_start) write_console(::GetStdHandle(STD_OUTPUT_HANDLE), "\r\n");
  } else if (g_input_switched) {
    // Keys were being typed at the console while stdout goes elsewhere.
    if (HANDLE console = console_output()) write_console(console, "\r\n");
  }
  restore_input();
  restore_code_page();
  ::ExitProcess(static_cast<UINT>(128 + signal));
}

void note_output(bool /*attributes_set*/, bool at_line_start) {
  g_output_terminal = 1;
  g_at_line_start = at_line_start;
}

// Windows has no stop and continue of a console program.
bool take_continued() { return false; }

bool size(int fd, int& columns, int& rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(handle_of(fd), &info)) return false;
  columns = info.srWindow.Right - info.srWindow.Left + 1;
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return columns > 0 && rows > 0;
}

bool is_pipe(int fd) { return ::GetFileType(handle_of(fd)) == FILE_TYPE_PIPE; }

void write_tty(std::string_view bytes) {
  if (HANDLE console = console_output()) write_console(console, bytes);
}

void enter_key_mode() {
  if (g_key_mode_depth++ > 0 || !stdin_is_terminal()) return;
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (!::GetConsoleMode(in, &mode)) return;
  g_saved_input_mode = mode;
  // Keys one by one without echo; Ctrl-C stays a signal.
  const DWORD keys = (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                  ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                     ENABLE_PROCESSED_INPUT;
  g_input_switched = 1;
  ::SetConsoleMode(in, keys);
}

void leave_key_mode() {
  if (g_key_mode_depth == 0 || --g_key_mode_depth > 0) return;
  restore();
}

void restore() {
  restore_input();
  g_key_mode_depth = 0;
}

// Input that is no console is read a byte at a time here, whatever it is:
// nothing is read ahead, so nothing needs giving back.
InputState::~InputState() = default;

bool give_back_input(int, std::size_t unread, InputState&) { return unread == 0; }

void take_served_input(int, InputState&) {}

bool serve_whole_line(int, std::string&, InputState&) { return false; }

void note_unread_input(int, long) {}

Input read_input(int fd, bool terminal, int timeout_ms, std::string& keys, Want, InputState&) {
  HANDLE in = handle_of(fd);
  if (terminal && is_console(in)) return read_console_key(in, timeout_ms, keys);
  if (!terminal) return read_plain_byte(fd, timeout_ms, keys);
  // Keys as a stream of bytes (a console's virtual terminal input, or a
  // pipe standing in for it): escape sequences as a VT terminal sends them.
  std::string first;
  const Input read = read_plain_byte(fd, timeout_ms, first);
  if (read != Input::kRead) return read;
  keys += decode_key(static_cast<unsigned char>(first[0]), [fd] {
    std::string next;
    return read_plain_byte(fd, 30, next) == Input::kRead ? static_cast<unsigned char>(next[0]) : -1;
  });
  return Input::kRead;
}

long long write_output(int fd, const char* data, std::size_t size) {
  HANDLE out = handle_of(fd);
  if (!is_console(out)) {
    const int n = ::_write(fd, data, static_cast<unsigned>(size));
    // A pipe whose reader went away: the C library calls it an invalid
    // argument; the POSIX word says what happened.
    if (n < 0 && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE)) errno = EPIPE;
    return n;
  }
  // The console model's drawing on stdout; anything else (the trace on
  // stderr) is text where the cursor stands.
  if (fd == 1 ? g_screen.draw(out, std::string_view(data, size)) : write_console(out, std::string_view(data, size)))
    return static_cast<long long>(size);
  errno = EIO;  // the console took nothing more
  return -1;
}

bool query_cursor(int& row, int& col, std::string& /*typed_ahead*/) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_OUTPUT_HANDLE), &info)) return false;
  row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
  col = info.dwCursorPosition.X - info.srWindow.Left + 1;
  return true;
}

std::string console_key(unsigned virtual_key, unsigned character) {
  if (character != 0) return utf8_of(character);
  // The scan codes DOS gave with a NUL for the keys without a character.
  switch (virtual_key) {
    case VK_F1: case VK_F2: case VK_F3: case VK_F4: case VK_F5:
    case VK_F6: case VK_F7: case VK_F8: case VK_F9: case VK_F10:
      return scan_key(59 + static_cast<int>(virtual_key - VK_F1));
    case VK_F11: return scan_key(133);
    case VK_F12: return scan_key(134);
    case VK_HOME: return scan_key(71);
    case VK_UP: return scan_key(72);
    case VK_PRIOR: return scan_key(73);
    case VK_LEFT: return scan_key(75);
    case VK_RIGHT: return scan_key(77);
    case VK_END: return scan_key(79);
    case VK_DOWN: return scan_key(80);
    case VK_NEXT: return scan_key(81);
    case VK_INSERT: return scan_key(82);
    case VK_DELETE: return scan_key(83);
    default: return "";
  }
}

}  // namespace vx::terminal
