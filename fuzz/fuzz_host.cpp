// The recording fakes and the scratch folder of the fuzz targets.
#include "fuzz/fuzz_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::fuzz {

namespace {

int dev_null() {
  static const int fd = [] {
    int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd < 0) {
      std::perror("fuzz: /dev/null");
      std::abort();
    }
    // The console's key mode works on the process's standard input: keep a
    // terminal the fuzzer was started from out of its reach.
    if (::isatty(STDIN_FILENO)) ::dup2(null_fd, STDIN_FILENO);
    return null_fd;
  }();
  return fd;
}

std::string g_scratch;

void remove_scratch_folder() {
  if (g_scratch.empty()) return;
  remove_scratch_files("");
  ::rmdir(g_scratch.c_str());
}

// Where the scratch folder goes: a memory file system when there is one.
// Every input is written to a file there (the linker target writes more); on
// a disk file system each rewrite makes the kernel write the file back (ext4
// flushes a file that was emptied and written again when it is closed),
// which cost more than the run itself and stalled targets running side by
// side.
std::string scratch_parent() {
  if (::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

Console::Options quiet_console() {
  Console::Options options;
  options.terminal_output = false;
  options.terminal_input = false;
  options.color = false;
  options.out_fd = dev_null();
  options.in_fd = dev_null();
  options.real_time = false;
  options.screen_file.clear();
  return options;
}

StatementEngine::CommandRunner RecordingCommands::runner() {
  return [this](const std::string& line) {
    ++count_;
    if (lines_.size() < kKept) lines_.push_back(line);
  };
}

const std::string& scratch_folder() {
  if (g_scratch.empty()) {
    std::string pattern = scratch_parent() + "/vx-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("fuzz: mkdtemp");
      std::abort();
    }
    g_scratch = pattern;
    std::atexit(remove_scratch_folder);
  }
  return g_scratch;
}

void write_file(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::perror(("fuzz: write " + path).c_str());
    std::abort();
  }
}

void remove_scratch_files(std::string_view prefix) {
  const std::string& folder = scratch_folder();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name.substr(0, prefix.size()) == prefix) names.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) ::unlink((folder + "/" + name).c_str());
}

void oracle_failed(const char* target, const std::string& what) {
  std::fprintf(stderr, "\n==fuzz %s== %s\n", target, what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace vx::fuzz
