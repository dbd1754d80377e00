// The script as the interpreter reads it: its lines, kept from one opening to
// the next while the file is unchanged, so that a GOTO, which reads the
// script again from the top, costs no file reading.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/shell_files.h"

namespace vx {

class ScriptFile {
 public:
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

  /// Opens the script: reads it, or keeps the lines read before when the
  /// file is the same and unchanged. `typed` as for resolve_name. Throws
  /// Failure as TextInput::open does.
  void open(const std::string& name, std::string_view typed = {});

  /// The next open reads the file again, changed or not: after a command or
  /// a wait, during which anyone may have edited it.
  void forget() { loaded_ = false; }

  /// The name under which the file was found ("" before the first open).
  const std::string& path() const { return path_; }
  std::size_t line_count() const { return lines_.size(); }
  const std::string& line(std::size_t index) const { return lines_[index]; }

  /// A small number the reader may keep per line (its keyword, say); -1
  /// until set, and again after the file was read anew.
  int tag(std::size_t index) const { return tags_[index]; }
  void set_tag(std::size_t index, int tag) { tags_[index] = static_cast<signed char>(tag); }

  /// The index of the first line that, with blanks removed at both ends,
  /// equals `label`; kNoLine when there is none.
  std::size_t find_label(std::string_view label);

 private:
  std::vector<std::string> lines_;
  std::vector<signed char> tags_;
  // Looked up by views, without a string made for each lookup.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> labels_;
  bool labels_indexed_ = false;
  std::string last_label_;  // the label last asked for, and its answer
  std::size_t last_label_line_ = kNoLine;
  bool last_label_found_ = false;  // whether the two hold for these lines
  bool loaded_ = false;
  std::string name_, path_;
  FileStamp stamp_;  // of the file when it was read
  long long checked_ms_ = 0;
};

}  // namespace vx
