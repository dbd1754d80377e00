// The compiled object code (.coc) format: the operand
// substitution, the bytes of the header, records and markers, the writer with
// its record grouping (compiler), and the splitting of a record group into
// records (runtime module). Writer and reader sit side by side so
// that they cannot disagree on a byte.
//
// Everything here is pure: CocWriter sends its bytes to any sink with
// write_line (text and CR LF) and extend (room for the next bytes), the
// compiler's TextOutput on its file (compiler_driver.h) or a StringOutput in
// tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "language/statement_table.h"

namespace vx {

// {==== Operand substitution ====

/// The 69 characters the substitution covers, and below each its partner:
/// letters rotate by 13 within their case, a digit d pairs with 9 - d, and the
/// six marks pair up as " ~, : -, . _. The blank is its own partner and the
/// only covered character that is. Keep the two rows of the same length.
inline constexpr std::string_view kSubstitutionPlain =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\"~:-._ ";
inline constexpr std::string_view kSubstitutionPartner =
    "nopqrstuvwxyzabcdefghijklmNOPQRSTUVWXYZABCDEFGHIJKLM9876543210~\"-:_. ";

namespace coc_detail {
constexpr std::array<unsigned char, 256> make_substitution_table() {
  std::array<unsigned char, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte)
    table[byte] = static_cast<unsigned char>(byte);
  for (std::size_t i = 0; i < kSubstitutionPlain.size(); ++i)
    table[static_cast<unsigned char>(kSubstitutionPlain[i])] =
        static_cast<unsigned char>(kSubstitutionPartner[i]);
  return table;
}
}  // namespace coc_detail

/// Every byte's replacement; bytes outside the 69 map to themselves.
inline constexpr std::array<unsigned char, 256> kSubstitutionTable =
    coc_detail::make_substitution_table();

/// The partner of one byte. Its own inverse: substitute(substitute(c)) == c.
constexpr char substitute(char c) {
  return static_cast<char>(kSubstitutionTable[static_cast<unsigned char>(c)]);
}

/// Each byte replaced by its partner. The compiler applies it to write an
/// operand, the runtime module applies the same to read one back.
std::string substitute(std::string_view text);
void substitute_in_place(std::string& text);
/// The substituted bytes of `text` written to `out` (room for text.size()).
inline void substitute_into(char* out, std::string_view text) {
  for (char c : text) *out++ = substitute(c);
}

// }====

// {==== Bytes of the format ====

/// The six header lines, without their CR LF. Line 1 holds the single byte
/// 0xB8 (the sign behind the product name in code page 850); line 2 is ours.
inline constexpr std::array<std::string_view, 6> kCocHeaderLines{{
    "Compiled Object Code for Quessa Tessor" "\xB8" " Version 1.2 and higher",
    "Vorlix PL compiler vxc 1.0",
    "Don't edit this file manually; Use it only with Quessa's Linker Programs",
    "Runtime_Module=vxrun10.lib#",
    "OS: DOS#",
    "Program_Type=EXE#",
}};

inline constexpr char kRecordEnd = '\x01';        // ends code and label records
inline constexpr char kEndMarkerByte = '\x02';    // the end marker record
inline constexpr char kGroupMarkerByte = '\x1B';  // the group marker record
inline constexpr char kLabelMark = '%';           // first byte of a label record
inline constexpr unsigned char kConditionOpcode =
    static_cast<unsigned char>(statement_info(Statement::kIf).opcode);

/// Marker lines without their CR LF (written with write_line).
inline constexpr std::string_view kGroupMarker = "\x1B\x01";
inline constexpr std::string_view kEndMarker = "\x02\x01";

/// The record counter's value that closes a group. The counter restarts at
/// 1, not 0, so the first group holds 11 records and each later one 10.
inline constexpr int kGroupCloseCount = 11;

/// The opcode byte, the substituted operand, 0x01.
std::string code_record(unsigned char opcode, std::string_view operand);
/// The label line byte for byte (no substitution), 0x01.
std::string label_record(std::string_view line);
/// 0x80 and the substituted condition text; no terminator.
std::string condition_record(std::string_view condition);

/// The bytes of each record laid out at `out`, which has room for the
/// record's size: the one place that knows them, for the functions above
/// and for the writer.
namespace record_layout {
constexpr std::size_t code_size(std::string_view operand) { return operand.size() + 2; }
inline void code(char* out, unsigned char opcode, std::string_view operand) {
  out[0] = static_cast<char>(opcode);
  substitute_into(out + 1, operand);
  out[operand.size() + 1] = kRecordEnd;
}
constexpr std::size_t label_size(std::string_view line) { return line.size() + 1; }
inline void label(char* out, std::string_view line) {
  std::copy(line.begin(), line.end(), out);
  out[line.size()] = kRecordEnd;
}
constexpr std::size_t condition_size(std::string_view condition) { return condition.size() + 1; }
inline void condition(char* out, std::string_view condition) {
  out[0] = static_cast<char>(kConditionOpcode);
  substitute_into(out + 1, condition);
}
}  // namespace record_layout

// }====

// {==== Writer ====

/// An in-memory stand-in for TextOutput: collects exactly the bytes that
/// TextOutput would write to its file.
class StringOutput {
 public:
  void write_line(std::string_view text) {
    bytes_.append(text);
    bytes_.append("\r\n");
  }
  void write_text(std::string_view text) { bytes_.append(text); }
  char* extend(std::size_t size) {
    bytes_.resize(bytes_.size() + size);
    return bytes_.data() + bytes_.size() - size;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

/// Writes a .coc file to `Sink` (TextOutput or StringOutput) in the order of
/// the format: header lines and marker lines with write_line, records laid
/// out in the room that extend(size) gives, a group marker line after the 11th and then every 10th counted
/// record. The sink is opened and closed by the caller.
template <class Sink>
class CocWriter {
 public:
  explicit CocWriter(Sink& sink) : sink_(sink) {}

  /// The six header lines.
  void write_header() {
    for (std::string_view line : kCocHeaderLines) sink_.write_line(line);
  }

  /// The code record of `kind` with `operand` (the statement's text from its
  /// operand column on), counted. Statements without an operand column
  /// (BEEP, HALT) write none, whatever is passed. Throws std::invalid_argument
  /// for Statement::kIf, whose condition goes through write_condition_record,
  /// and for the kinds without an opcode (END, labels, comments).
  void write_code_record(Statement kind, std::string_view operand = {}) {
    if (kind == Statement::kIf)
      throw std::invalid_argument("write_code_record: IF writes a condition record");
    const StatementInfo& info = statement_info(kind);
    if (info.opcode == kNoOpcode)
      throw std::invalid_argument("write_code_record: " + std::string(info.keyword) + " has no code record");
    if (info.operand_column == 0) operand = {};
    record_layout::code(sink_.extend(record_layout::code_size(operand)),
                        static_cast<unsigned char>(info.opcode), operand);
    count_record();
  }

  /// The label record of a label line (leading blanks removed, first byte
  /// "%"), counted. Throws std::invalid_argument for a line without the "%".
  void write_label_record(std::string_view line) {
    if (line.empty() || line.front() != kLabelMark)
      throw std::invalid_argument("write_label_record: a label line begins with %");
    record_layout::label(sink_.extend(record_layout::label_size(line)), line);
    count_record();
  }

  /// The condition record of an IF (columns 4 up to the closing delimiter),
  /// not counted: it belongs to the record written next.
  void write_condition_record(std::string_view condition) {
    record_layout::condition(sink_.extend(record_layout::condition_size(condition)), condition);
  }

  /// The end marker line, directly behind whatever was written last.
  void write_end_marker() { sink_.write_line(kEndMarker); }

  /// The record counter: 0 before the first counted record.
  int record_counter() const { return counter_; }

 private:
  void count_record() {
    if (++counter_ == kGroupCloseCount) {
      counter_ = 1;
      sink_.write_line(kGroupMarker);
    }
  }

  Sink& sink_;
  int counter_ = 0;
};

// }====

// {==== Reader ====

/// Splits one record group (a code section line as read_line returns it,
/// without its CR LF) into records, for the runtime module.
///
/// Each take is the bytes from the read position up to, not including, the
/// next 0x01; the read position moves behind it. The reader never looks
/// beyond the group: when no 0x01 follows the read position, including when
/// the group is used up right behind a terminator without having shown a
/// marker, the take is kDamaged (the runtime module then gives its runtime
/// error report). A well-formed group always ends with a marker, so a group
/// that runs out is a damaged or aborted file, or a condition record in front
/// of the end marker that swallowed its 0x02; treating it as the end of the
/// group would read on into the next line, which the format does not allow.
///
/// After a marker or kDamaged every further take gives the same result.
class GroupReader {
 public:
  enum class Take {
    kRecord,      // a code record (or a condition record with its guarded record)
    kLabel,       // a label record: first byte "%"
    kGroupEnd,    // the group marker: read the next group
    kProgramEnd,  // the end marker: the program ends
    kDamaged,     // no 0x01 follows in this group
  };

  /// `group` must outlive the reader; the records point into it.
  explicit GroupReader(std::string_view group) : group_(group) {}

  /// The next take. For kRecord and kLabel `record` is set to the record's
  /// bytes; for kDamaged to the unterminated rest of the group (maybe empty);
  /// for the markers to the marker byte.
  Take next(std::string_view& record);

 private:
  std::string_view group_;
  std::size_t position_ = 0;     // of the next byte to take, counted from 0
  Take final_ = Take::kRecord;   // kRecord while the group has not ended
  std::string_view final_record_;  // what `record` gets once it has ended
};

// }====

}  // namespace vx
