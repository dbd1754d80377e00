// The host terminal on Windows: the console. Output as UTF-16 through
// WriteConsoleW with virtual terminal processing (the escape sequences the
// console model draws with), keys as console input events, the modes given
// back on Ctrl-C and Ctrl-Break. Standard streams are in binary mode from
// the start, so a pipe or file gets the transcript byte for byte as on
// POSIX.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/terminal.h"
#include "common/terminal_windows.h"

#include "common/wide_text_windows.h"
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
DWORD g_saved_output_mode = 0;
volatile LONG g_output_switched = 0;
int g_key_mode_depth = 0;
volatile LONG g_output_terminal = 0;
volatile LONG g_attributes_set = 0;
volatile LONG g_at_line_start = 0;
// A high surrogate whose low half is the next key event.
wchar_t g_pending_high = 0;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

bool is_console(HANDLE handle) {
  DWORD mode;
  return ::GetConsoleMode(handle, &mode) != 0;
}

void restore_output() {
  if (::InterlockedExchange(&g_output_switched, 0))
    ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), g_saved_output_mode);
}

void restore_input() {
  if (::InterlockedExchange(&g_input_switched, 0))
    ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), g_saved_input_mode);
}

// Switches virtual terminal processing on, once; false where the console
// does not take it (the console model then writes a plain transcript).
bool output_mode_switched() {
  static const bool switched = [] {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    if (!::GetConsoleMode(out, &mode)) return false;
    if (!::SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING))
      return false;
    g_saved_output_mode = mode;
    g_output_switched = 1;
    std::atexit(restore_output);
    return true;
  }();
  return switched;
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

bool stdout_is_terminal() { return output_mode_switched(); }
bool stdin_is_terminal() { return is_console(::GetStdHandle(STD_INPUT_HANDLE)); }
bool is_terminal(int fd) { return is_console(handle_of(fd)); }

void install_signal_handlers() { ::SetConsoleCtrlHandler(on_control, TRUE); }

void end_as_interrupted(int signal, bool line_end) {
  if (g_output_terminal) {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (g_attributes_set) write_console(out, "\x1b[0m");
    if (line_end || !g_at_line_start) write_console(out, "\r\n");
  } else if (g_input_switched) {
    // Keys were being typed at the console while stdout goes elsewhere.
    if (HANDLE console = console_output()) write_console(console, "\r\n");
  }
  restore_input();
  restore_output();
  restore_code_page();
  ::ExitProcess(static_cast<UINT>(128 + signal));
}

void note_output(bool attributes_set, bool at_line_start) {
  g_output_terminal = 1;
  g_attributes_set = attributes_set;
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
  if (write_console(out, std::string_view(data, size))) return static_cast<long long>(size);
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
