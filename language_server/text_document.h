// An open script as the editor holds it: its lines (line ends removed), the
// edits the editor sends, and the three ways of counting a place in a line:
// LSP positions in UTF-16 or UTF-8 code units, and the checker's columns in
// characters (a valid UTF-8 sequence one character, any other byte one).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx::lsp {

/// How LSP positions count within a line (the client and server agree on
/// one at initialisation; UTF-16 unless told).
enum class PositionEncoding { kUtf16, kUtf8 };

/// An LSP position: line and character from 0.
struct Position {
  int line = 0;
  int character = 0;
};

struct Range {
  Position start, end;
};

/// The number of bytes of the character that starts at `at` of `text`: the
/// length of a valid UTF-8 sequence there, else 1 (the checker's counting).
std::size_t character_size(std::string_view text, std::size_t at);

/// The byte offset of the place `units` code units into `line`, at most the
/// line's end; a place inside a character moves to its end.
std::size_t byte_of_units(std::string_view line, int units, PositionEncoding encoding);
/// The code units of `line` in front of byte `byte` (at most the line's size).
int units_of_byte(std::string_view line, std::size_t byte, PositionEncoding encoding);
/// The byte offset of character `column` (from 1) of `line`; behind the line
/// for a column past its end.
std::size_t byte_of_column(std::string_view line, int column);
/// The column (from 1) of the character that holds byte `byte`.
int column_of_byte(std::string_view line, std::size_t byte);

/// The lines of `text`, split at LF, CR LF and CR; "" is one empty line.
std::vector<std::string> split_lines(std::string_view text);

class TextDocument {
 public:
  TextDocument(std::string_view text, int version) : lines_(split_lines(text)), version_(version) {}

  const std::vector<std::string>& lines() const { return lines_; }
  int version() const { return version_; }
  void set_version(int version) { version_ = version; }

  /// The whole text anew.
  void replace_all(std::string_view text) { lines_ = split_lines(text); }
  /// `text` in place of `range`. A place past a line's end stands for the
  /// line's end, a line past the last for the end of the document; a range
  /// whose end lies before its start is taken the other way round.
  void replace(Range range, std::string_view text, PositionEncoding encoding);

  /// The byte place of an LSP position, clamped into the document as for
  /// replace: {line, byte}.
  std::pair<int, std::size_t> byte_place(Position position, PositionEncoding encoding) const;

 private:
  std::vector<std::string> lines_;  // never empty
  int version_;
};

}  // namespace vx::lsp
