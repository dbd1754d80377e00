// The script as the interpreter reads it: its lines in one buffer, each line
// decoded once into the statements the engine runs, and the label lines
// found in one pass. All of it is kept from one opening to the next while
// the file is unchanged, so that a GOTO, which reads the script again from
// the top, costs neither reading nor decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "language/label_index.h"
#include "language/statement_engine.h"

namespace vx {

class ScriptFile {
 public:
  static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
  static constexpr std::int32_t kNotDecoded = -1;
  /// An empty line, a comment or a label line: nothing to carry out.
  static constexpr std::int32_t kNothingToRun = -2;

  /// Reads the script (name resolved case-blind, `typed` as for
  /// resolve_name). Throws Failure as TextInput::open does.
  void open(const std::string& name, std::string_view typed = {});

  /// Opening the script again: true when the lines read before are still
  /// what the file holds, and kept with their decoded statements and
  /// labels; false when it was read anew (the statements decoded before,
  /// and the text they point into, stay until the next reading: a GOTO
  /// that led here is one of them). The file is asked after
  /// check_next_open(), and otherwise once every few milliseconds: someone
  /// else's edit shows at the first opening after that. Throws Failure when
  /// the file can no longer be read.
  bool reopen() {
    if (--openings_unasked_ > 0) [[likely]] return true;
    return reopen_asking();
  }
  /// The next reopen asks the file, however short ago it was asked: after a
  /// command or a wait, during which anyone may have changed it.
  void check_next_open() {
    check_due_ = true;
    openings_unasked_ = 0;
  }

  /// The name under which the file was found ("" before the first open).
  const std::string& path() const { return path_; }
  std::size_t line_count() const { return codes_.size(); }
  std::string_view line(std::size_t index) const {
    return {text_.bytes.get() + starts_[index], starts_[index + 1] - starts_[index]};
  }

  /// The decoded statements of the lines; views into the lines' text.
  DecodedProgram& program() { return program_; }
  /// After a reopen that read the file anew: the statements of the reading
  /// before, with the text they point into.
  const DecodedProgram& program_read_before() const { return retired_; }
  /// The index in program() of the line's first statement, kNotDecoded, or
  /// kNothingToRun.
  std::int32_t code(std::size_t index) const { return codes_[index]; }
  void set_code(std::size_t index, std::int32_t code) { codes_[index] = code; }
  /// code(i) is codes()[i], while the lines are kept.
  const std::int32_t* codes() const { return codes_.data(); }

  /// The index of the first line that, with blanks removed at both ends,
  /// is "%" followed by `label`; kNoLine when there is none.
  std::size_t find_label(std::string_view label);

 private:
  // Every line of a reading, one after the other: a buffer that stays where
  // it is, so that views into it hold while it is kept.
  struct Text {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, room = 0;
    void append(std::string_view line);
  };
  // A reading of the file: its lines (line i is text[starts[i], starts[i+1]))
  // and the stamp taken before they were read.
  struct Reading {
    Text text;
    std::vector<std::size_t> starts{0};
    std::string path;
    FileStamp stamp;
    bool settled = false;
  };
  // The clock is read once in this many openings: reading it (some 30 ns)
  // at every GOTO would cost as much as the jump itself.
  static constexpr int kOpeningsPerClockRead = 64;
  bool reopen_asking();
  Reading read(const std::string& name, std::string_view typed) const;
  bool same_lines(const Reading& reading) const;
  void adopt(Reading&& reading);

  Text text_;
  std::vector<std::size_t> starts_{0};
  // Each line's code, apart from where its text lies: the line loop reads
  // nothing else of a line, and a large script's codes stay few pages.
  std::vector<std::int32_t> codes_;
  DecodedProgram program_;
  // program_ and text_ of the reading before (see reopen).
  DecodedProgram retired_;
  Text retired_text_;
  // The label lines: the text behind the "%" (in text_) and the line.
  LabelIndex labels_;
  bool labels_indexed_ = false;
  std::string name_, typed_, path_;
  FileStamp stamp_;      // of the file when it was read
  bool settled_ = false;  // whether the stamp tells every later change
  bool check_due_ = false;
  long long checked_ms_ = 0;
  // Openings left until the clock is read again (0 once a check is due).
  int openings_unasked_ = kOpeningsPerClockRead;
};

}  // namespace vx
