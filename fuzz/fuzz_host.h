// What the fuzz targets put in place of the platform: a console that draws
// on no terminal and reads from an empty keyboard, a command runner that only
// records, and a private scratch folder. A fuzz run never starts a command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "language/statement_engine.h"

namespace vx::fuzz {

/// Console options for a run without a terminal: output and keys on
/// /dev/null (the keyboard is at its end at once), waits that return at once,
/// no screen file. Standard input is moved off a terminal first, because the
/// key mode switches the process's standard input, whatever `in_fd` says.
Console::Options quiet_console();

/// Stands in for the command interpreter: counts the lines handed to it and
/// keeps the first few; never runs one.
class RecordingCommands {
 public:
  StatementEngine::CommandRunner runner();
  std::size_t count() const { return count_; }
  const std::vector<std::string>& first_lines() const { return lines_; }

 private:
  static constexpr std::size_t kKept = 8;
  std::size_t count_ = 0;
  std::vector<std::string> lines_;
};

/// A folder of this process's own on a memory file system (/dev/shm) when
/// there is one, else under the temporary folder; made at the first call and
/// removed with what it holds when the process ends normally.
const std::string& scratch_folder();

/// Replaces the file's contents with `bytes`. Aborts when that fails: a
/// harness that cannot write its input has found nothing.
void write_file(const std::string& path, std::string_view bytes);

/// Removes every entry of the scratch folder whose name begins with
/// `prefix` (files only; the targets make no folders).
void remove_scratch_files(std::string_view prefix);

/// Stops the fuzz run with a message: an oracle found a result that
/// contradicts the rule it checks. libFuzzer keeps the input as a crash.
[[noreturn]] void oracle_failed(const char* target, const std::string& what);

/// The bytes as a view of characters.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vx::fuzz
