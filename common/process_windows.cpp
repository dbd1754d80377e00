// Processes on Windows: the command interpreter (%COMSPEC% /c), programs
// started with CreateProcessW and the quoting rules of the command line,
// the module's own file name, the arguments and the environment in UTF-8.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/environment.h"
#include "common/host_files.h"
#include "common/paths.h"
#include "common/processes.h"
#include "common/terminal.h"
#include "common/wide_text_windows.h"
#include "core/command_line.h"
#include "core/failure.h"

#include <shellapi.h>  // after windows.h

namespace vx {

namespace {

// The exit code of a program that Ctrl-C (or Ctrl-Break) ended.
constexpr DWORD kControlCExit = 0xC000013A;

// While a started program runs, Ctrl-C and Ctrl-Break are its own: this
// handler, added last and so asked first, tells the system they were dealt
// with, and the console's own handler (which ends the program) is not run.
BOOL WINAPI ignore_while_waiting(DWORD type) {
  return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
}

// A standard handle the started program shares with this one.
HANDLE shared_handle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

// Starts `command_line` (`application` the file to run) and waits for it.
int create_and_wait(const std::string& application, const std::string& command_line,
                    const std::string& what) {
  std::fflush(stdout);
  std::fflush(stderr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = shared_handle(STD_INPUT_HANDLE);
  startup.hStdOutput = shared_handle(STD_OUTPUT_HANDLE);
  startup.hStdError = shared_handle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring line = host::to_wide(command_line);
  const std::wstring file = host::to_wide(application);
  ::SetConsoleCtrlHandler(ignore_while_waiting, TRUE);
  const BOOL started = ::CreateProcessW(file.c_str(), line.data(),
                                        nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  const DWORD error = started ? 0 : ::GetLastError();
  DWORD code = 0;
  if (started) {
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
  }
  ::SetConsoleCtrlHandler(ignore_while_waiting, FALSE);
  if (!started) throw Failure("start " + what, host::windows_error_text(error));
  if (code == kControlCExit) return 130;  // as a program that SIGINT ended
  return static_cast<int>(code);
}

// The file a program name without a folder stands for: the first folder of
// PATH that holds it (".exe" added to a name without an extension), as on
// POSIX; never the current folder first, as Windows's own search would.
// Empty when none holds it.
std::string search_path(const std::string& program) {
  const char* path = environment("PATH");
  if (!path) return {};
  const bool has_extension = base_name(program).find('.') != std::string_view::npos;
  std::string_view folders = path;
  while (!folders.empty()) {
    const std::size_t end = std::min(folders.find(';'), folders.size());
    const std::string_view folder = folders.substr(0, end);
    folders.remove_prefix(std::min(end + 1, folders.size()));
    if (folder.empty()) continue;
    for (const std::string& name : {program + ".exe", program}) {
      if (has_extension != (name == program)) continue;
      const std::string candidate = join_path(folder, name);
      if (host::can_execute(candidate)) return candidate;
    }
  }
  return {};
}

}  // namespace

void utf8_arguments(int& argc, char**& argv) {
  // Kept for the rest of the run: argv points into them.
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return;  // the char arguments stay
  arguments.clear();
  for (int i = 0; i < count; ++i) arguments.push_back(host::to_utf8(wide[i]));
  ::LocalFree(wide);
  pointers.clear();
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

const char* environment(const char* name) {
  // One text per name, valid until the same name is asked for again.
  static std::map<std::string, std::string> values;
  const wchar_t* value = ::_wgetenv(host::to_wide(name).c_str());
  if (!value) return nullptr;
  std::string& kept = values[name];
  kept = host::to_utf8(value);
  return kept.c_str();
}

void shell_run(const std::string& command) {
  std::string shell;
  if (const char* comspec = environment("COMSPEC"); comspec && *comspec) {
    shell = comspec;
  } else {
    wchar_t system[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
    shell = join_path(host::to_utf8(std::wstring_view(system, n)), "cmd.exe");
  }
  // /s: the interpreter takes the line between the outer quotes exactly as
  // it is, whatever quotes it holds itself.
  const int status = create_and_wait(shell, windows_command_line(shell, {}) + " /s /c \"" + command + "\"", shell);
  // Ctrl-C or Ctrl-Break reached the command and ended it: the user meant
  // the whole program, which ends as if it had been interrupted itself.
  if (status == 130) terminal::end_as_interrupted(2, true);
}

int start_program(const std::string& program, const std::vector<std::string>& args) {
  std::string file = program;
  if (!has_directory_part(program)) {
    file = search_path(program);
    if (file.empty()) throw Failure("start " + program, std::strerror(ENOENT));
  }
  return create_and_wait(file, windows_command_line(program, args), program);
}

bool interrupt_status(int status) { return status == 130 || status == 131; }

void set_environment(const char* name, const char* value) {
  ::_wputenv_s(host::to_wide(name).c_str(), host::to_wide(value).c_str());
}

// By the module's name: Windows keeps a running program's file from being
// deleted or overwritten, though not from being renamed.
int host::open_program_file() { return host::open_file(program_path(), host::OpenFor::kRead); }

std::string program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) throw Failure("program_path", host::windows_error_text(::GetLastError()));
    if (n < path.size()) {
      path.resize(n);
      return host::to_utf8(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace vx
