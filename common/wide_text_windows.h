// UTF-8 and the UTF-16 of the Windows calls, for the Windows host's files
// (files_windows.cpp, process_windows.cpp, terminal_windows.cpp) alone.
#pragma once

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "core/failure.h"

namespace vx::host {

/// Why a file that another program holds open without sharing it cannot be
/// opened, replaced or deleted (a sharing violation), in the words Windows
/// users know: the C library would say "Permission denied".
inline constexpr const char* kFileInUse = "the file is in use by another program";

/// UTF-8 text as UTF-16; bytes that are no UTF-8 become U+FFFD.
inline std::wstring to_wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

/// UTF-16 text as UTF-8.
inline std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

/// The text for a Windows error code: for the codes a missing or
/// forbidden file or program gives, the C library's text for its errno (the
/// same words as on POSIX); else the system's text without its line end.
inline std::string windows_error_text(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: case ERROR_INVALID_DRIVE:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED: return std::strerror(EACCES);
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return kFileInUse;
    case ERROR_BAD_EXE_FORMAT: case ERROR_EXE_MACHINE_TYPE_MISMATCH: return std::strerror(ENOEXEC);
    case ERROR_DIRECTORY: return std::strerror(ENOTDIR);
    default: break;
  }
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0,
      nullptr);
  std::string message = n ? to_utf8(std::wstring_view(text, n)) : "error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

}  // namespace vx::host
