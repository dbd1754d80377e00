// Reading the script, and keeping it while the file does not change.
#include "interpreter/script_file.h"

#include <chrono>

#include "common/failure.h"
#include "common/shell_files.h"

namespace vx {

namespace {

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A file edited by someone else is seen at the first opening after this many
// milliseconds; asking the file system at every GOTO would cost more than
// the jump itself.
constexpr long long kRecheckMs = 10;

}  // namespace

bool ScriptFile::unchanged(const std::string& path, Signature& now) const {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  now = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return now.device == signature_.device && now.inode == signature_.inode &&
         now.size == signature_.size && same_time(now.modified, signature_.modified) &&
         same_time(now.changed, signature_.changed);
}

void ScriptFile::open(const std::string& name) {
  if (loaded_ && name == name_) {
    const long long now = now_ms();
    if (now - checked_ms_ < kRecheckMs) return;
    Signature current;
    if (resolve_name(name) == path_ && unchanged(path_, current)) {
      checked_ms_ = now;
      return;
    }
  }
  TextInput input;
  input.open(name);
  std::vector<std::string> lines;
  for (std::string_view line; input.next_line(line);) lines.emplace_back(line);
  struct stat st;
  Signature signature{};
  if (::stat(input.path().c_str(), &st) == 0)
    signature = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  lines_ = std::move(lines);
  tags_.assign(lines_.size(), -1);
  labels_.clear();
  labels_indexed_ = false;
  last_label_found_ = false;
  name_ = name;
  path_ = input.path();
  signature_ = signature;
  checked_ms_ = now_ms();
  loaded_ = true;
}

std::size_t ScriptFile::find_label(std::string_view label) {
  if (!labels_indexed_) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      std::string_view text = trim_blanks(lines_[i]);
      if (!text.empty() && text.front() == '%') labels_.emplace(std::string(text), i);
    }
    labels_indexed_ = true;
  }
  // A loop asks for the same label again and again.
  if (last_label_found_ && label == last_label_) return last_label_line_;
  auto found = labels_.find(label);
  last_label_.assign(label);
  last_label_line_ = found == labels_.end() ? kNoLine : found->second;
  last_label_found_ = true;
  return last_label_line_;
}

}  // namespace vx
