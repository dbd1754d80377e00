// Reading the script, and keeping it while the file does not change.
#include "interpreter/script_file.h"

#include "common/clock.h"
#include "common/failure.h"

namespace vx {

namespace {

// A file edited by someone else is seen at the first opening after this many
// milliseconds; asking the file system at every GOTO would cost more than
// the jump itself.
constexpr long long kRecheckMs = 10;

}  // namespace

void ScriptFile::open(const std::string& name, std::string_view typed) {
  if (loaded_ && name == name_) {
    const long long now = now_ms();
    if (now - checked_ms_ < kRecheckMs) return;
    FileStamp current;
    if (resolve_name(name, false, typed) == path_ && file_stamp(path_, current) && current == stamp_) {
      checked_ms_ = now;
      return;
    }
  }
  TextInput input;
  input.open(name, typed);
  std::vector<std::string> lines;
  for (std::string_view line; input.next_line(line);) lines.emplace_back(line);
  FileStamp stamp;
  if (!file_stamp(input.path(), stamp)) stamp = {};
  lines_ = std::move(lines);
  tags_.assign(lines_.size(), -1);
  labels_.clear();
  labels_indexed_ = false;
  last_label_found_ = false;
  name_ = name;
  path_ = input.path();
  stamp_ = stamp;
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
