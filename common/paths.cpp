// The parts of a path, by the host's separators (host_files.h).
#include "common/paths.h"

#include "common/host_files.h"

namespace vx {

std::string program_directory() {
  std::string path = program_path();
  std::size_t separator = last_separator(path);
  // A program directly under the root, "/vx", gives "", and join_path("", "x") still makes "/x".
  return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::size_t last_separator(std::string_view path) {
  // Matches any one character of the set, not the set as a whole.
  return path.find_last_of(host::path_separators());
}

std::string_view base_name(std::string_view path) {
  const std::size_t separator = last_separator(path);
  // A view into the caller's text, which must outlive it; "a/" gives "".
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path.push_back(host::path_separator());
  path.append(name);
  return path;
}

}  // namespace vx
