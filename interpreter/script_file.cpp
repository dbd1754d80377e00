// Reading the script, and keeping it while the file does not change.
#include "interpreter/script_file.h"

#include <algorithm>

#include "common/clock.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/text_files.h"
#include "core/failure.h"
#include "core/text.h"

namespace vx {

namespace {

// A file edited by someone else is seen at the first opening after this many
// milliseconds (and kOpeningsPerClockRead openings); asking the file system
// at every GOTO would cost more than the jump itself.
constexpr long long kRecheckMs = 10;

}  // namespace

void ScriptFile::Text::append(std::string_view line) {
  if (line.size() > room - size) {  // the file grew while it was read
    const std::size_t wanted = std::max(2 * room, size + line.size());
    std::unique_ptr<char[]> larger(new char[wanted]);
    std::copy(bytes.get(), bytes.get() + size, larger.get());
    bytes = std::move(larger);
    room = wanted;
  }
  std::copy(line.begin(), line.end(), bytes.get() + size);
  size += line.size();
}

ScriptFile::Reading ScriptFile::read(const std::string& name, std::string_view typed) const {
  TextInput input;
  input.open(name, typed);
  Reading reading;
  reading.path = input.path();
  // Taken before the lines are read: a change while they are read shows.
  if (input.stamp(reading.stamp)) reading.settled = stamp_is_settled(reading.stamp, now_real_ns());
  // One buffer for all lines: they are never longer than the file.
  reading.text.room = reading.stamp.size > 0 ? static_cast<std::size_t>(reading.stamp.size) : 0;
  reading.text.bytes.reset(new char[reading.text.room]);
  // Room for the line starts as lines of 8 bytes would need: taken once for
  // most scripts (room not filled costs no memory).
  reading.starts.reserve(reading.text.room / 8 + 16);
  for (std::string_view line; input.next_line(line);) {
    reading.text.append(line);
    reading.starts.push_back(reading.text.size);
  }
  return reading;
}

bool ScriptFile::same_lines(const Reading& reading) const {
  return reading.text.size == text_.size && reading.starts == starts_ &&
         std::equal(text_.bytes.get(), text_.bytes.get() + text_.size, reading.text.bytes.get());
}

void ScriptFile::adopt(Reading&& reading) {
  // The statements of the reading before stay until the next reading: the
  // GOTO that led here is one of them, and its label is still sought.
  std::swap(retired_, program_);
  retired_text_ = std::move(text_);
  text_ = std::move(reading.text);
  starts_ = std::move(reading.starts);
  codes_.assign(starts_.size() - 1, kNotDecoded);
  for (std::size_t i = 0; i < codes_.size(); ++i)
    if (starts_[i] == starts_[i + 1]) codes_[i] = kNothingToRun;  // an empty line
  path_ = std::move(reading.path);
  stamp_ = reading.stamp;
  settled_ = reading.settled;
  program_.clear();
  // Room for the lines' statements, taken once: a line decodes to a few
  // units. Room not filled costs no memory.
  program_.reserve(codes_.size() * 4 + 16);
  labels_.clear();
  labels_indexed_ = false;
  checked_ms_ = now_ms();
  check_due_ = false;
}

void ScriptFile::open(const std::string& name, std::string_view typed) {
  name_ = name;
  typed_ = typed;
  adopt(read(name_, typed_));
}

bool ScriptFile::reopen_asking() {
  openings_unasked_ = kOpeningsPerClockRead;
  // Where nobody else can change the file, only a wait or a command (after
  // which check_next_open makes a check due) can have changed it: the clock
  // is not read.
  if (!check_due_ && (!kOthersMayChangeFiles || now_ms() - checked_ms_ < kRecheckMs)) return true;
  check_due_ = false;
  checked_ms_ = now_ms();
  FileStamp current;
  if (file_stamp(path_, current) && current == stamp_ && settled_) return true;
  // Changed, gone, or too recent for the stamp to tell: read it (under the
  // name found before while it is there) and compare.
  Reading reading = entry_exists(path_) ? read(path_, {}) : read(name_, typed_);
  if (same_lines(reading)) {
    stamp_ = reading.stamp;
    settled_ = reading.settled;
    path_ = std::move(reading.path);
    return true;
  }
  adopt(std::move(reading));
  return false;
}

std::size_t ScriptFile::find_label(std::string_view label) {
  if (!labels_indexed_) {
    // Counted first, so that the index takes its room once. The first line
    // wins: the index keeps a label found before.
    const auto is_label = [](std::string_view text) { return !text.empty() && text.front() == '%'; };
    std::size_t count = 0;
    for (std::size_t i = 0; i < line_count(); ++i) count += is_label(trim_blanks(line(i)));
    labels_.reserve(count);
    for (std::size_t i = 0; i < line_count(); ++i) {
      const std::string_view text = trim_blanks(line(i));
      if (is_label(text)) labels_.add(text.substr(1), static_cast<std::uint32_t>(i));
    }
    labels_indexed_ = true;
  }
  const std::uint32_t found = labels_.find(label);
  return found == LabelIndex::kNotFound ? kNoLine : found;
}

}  // namespace vx
