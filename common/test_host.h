// What the unit tests need of the host, the same on every host: the null
// device, pipes, the environment, a scratch folder, an editor that does
// nothing. One implementation per host (test_host_posix.cpp,
// test_host_windows.cpp); for tests only (library vx_test_host).
#pragma once

#include <string>

namespace vx::test_host {

/// A descriptor of the null device, open for reading and writing. The
/// process's standard input is moved off a terminal the tests were started
/// from (the console's key mode would switch it).
int null_descriptor();
/// A pipe holding `bytes`, its writing end closed: the reading end.
int pipe_holding(const std::string& bytes);
/// Closes a descriptor.
void close_descriptor(int fd);
void set_environment(const char* name, const char* value);
void unset_environment(const char* name);
/// The id of the running process.
int process_id();
/// A new empty folder under the system's folder for temporary files.
std::string make_scratch_folder(const std::string& prefix);
/// An editor command (VISUAL, EDITOR) that ends at once without a word.
const char* quiet_editor();

}  // namespace vx::test_host
