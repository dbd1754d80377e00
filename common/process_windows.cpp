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
#include "core/text.h"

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

// The extensions a program's name may lack, in the order they are tried:
// those of PATHEXT (";"-separated), else the system's own default.
std::vector<std::string> program_extensions() {
  const char* setting = environment("PATHEXT");
  std::string_view list = setting && *setting ? setting : ".COM;.EXE;.BAT;.CMD";
  std::vector<std::string> extensions;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(';'), list.size());
    if (end > 0) extensions.emplace_back(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return extensions;
}

// The file `program` (a name with or without a folder) stands for in
// `folder` ("" for the name as it is): the name itself when it has an
// extension, else the name with the first extension of PATHEXT that names a
// file. Empty when none does.
std::string find_in(std::string_view folder, const std::string& program) {
  const std::string name = folder.empty() ? program : join_path(folder, program);
  if (base_name(program).find('.') != std::string_view::npos) return host::can_execute(name) ? name : std::string();
  for (const std::string& extension : program_extensions())
    if (host::can_execute(name + extension)) return name + extension;
  return {};
}

// The file a program name without a folder stands for: the first folder of
// PATH that holds it (with an extension of PATHEXT when it has none), as on
// POSIX; never the current folder first, as Windows's own search would.
// Empty when none holds it.
std::string search_path(const std::string& program) {
  const char* path = environment("PATH");
  if (!path) return {};
  std::string_view folders = path;
  while (!folders.empty()) {
    const std::size_t end = std::min(folders.find(';'), folders.size());
    const std::string_view folder = folders.substr(0, end);
    folders.remove_prefix(std::min(end + 1, folders.size()));
    if (folder.empty()) continue;
    if (std::string found = find_in(folder, program); !found.empty()) return found;
  }
  return {};
}

// The command interpreter: %COMSPEC%, else cmd.exe in the system folder.
std::string command_interpreter() {
  if (const char* comspec = environment("COMSPEC"); comspec && *comspec) return comspec;
  wchar_t system[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  return join_path(host::to_utf8(std::wstring_view(system, n)), "cmd.exe");
}

bool is_batch_file(std::string_view file) {
  const std::string extension = to_lower_ascii(file.substr(std::min(file.rfind('.'), file.size())));
  return extension == ".bat" || extension == ".cmd";
}

// A batch file (an editor such as code.cmd) runs only in the command
// interpreter: the file and each argument in double quotes, inside which
// the interpreter reads only "%" (variables) and the quote itself, which an
// argument therefore must not hold (Windows names hold neither quote nor
// control bytes; "%" refused too, so that nothing in a name is expanded).
int run_batch_file(const std::string& file, const std::vector<std::string>& args, const std::string& what) {
  std::vector<std::string> words{file};
  words.insert(words.end(), args.begin(), args.end());
  std::string line;
  for (const std::string& word : words) {
    if (word.find_first_of("\"%\r\n") != std::string::npos)
      throw Failure("start " + what, "a name holds a character the command interpreter would read (\" or %)");
    if (!line.empty()) line += ' ';
    line += "\"" + word + "\"";
  }
  const std::string shell = command_interpreter();
  // /d: no AutoRun commands; /s: the line between the outer quotes as it is.
  return create_and_wait(shell, windows_command_line(shell, {}) + " /d /s /c \"" + line + "\"", what);
}

}  // namespace

void utf8_arguments(int& argc, char**& argv) {
  // Kept for the rest of the run: argv points into them.
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  // Split here, by the rules of every Windows program: the system's own split
  // lives in a library (SHELL32) that would be loaded for it alone, which
  // doubles a program's start-up.
  arguments = split_windows_command_line(host::to_utf8(::GetCommandLineW()));
  pointers.clear();
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = pointers.data();
}

std::string_view host_help_option() { return "/?"; }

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
  const std::string shell = command_interpreter();
  // /s: the interpreter takes the line between the outer quotes exactly as
  // it is, whatever quotes it holds itself.
  const int status = create_and_wait(shell, windows_command_line(shell, {}) + " /s /c \"" + command + "\"", shell);
  // Ctrl-C or Ctrl-Break reached the command and ended it: the user meant
  // the whole program, which ends as if it had been interrupted itself.
  if (status == 130) terminal::end_as_interrupted(2, true);
}

int start_program(const std::string& program, const std::vector<std::string>& args) {
  std::string file;
  if (!has_directory_part(program)) {
    file = search_path(program);
    if (file.empty()) throw Failure("start " + program, std::strerror(ENOENT));
  } else {
    file = find_in("", program);
    if (file.empty()) file = program;  // the system says why it cannot be started
  }
  if (is_batch_file(file)) return run_batch_file(file, args, program);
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
