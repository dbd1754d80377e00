// The operand substitution, the record bytes and the group reader of the
// .coc format.
#include "language/coc_format.h"

namespace vx {

// The table must pair every covered character with another one and be its
// own inverse; the reader depends on that to undo what the writer did.
static_assert(kSubstitutionPlain.size() == 69);
static_assert(kSubstitutionPartner.size() == kSubstitutionPlain.size());
static_assert([] {
  for (int byte = 0; byte < 256; ++byte)
    if (substitute(substitute(static_cast<char>(byte))) != static_cast<char>(byte)) return false;
  return true;
}());

// An opcode is never substituted and never taken for a structural byte: a
// record's first byte reads the same before and after the substitution is
// undone, and the group reader cannot mistake it.
static_assert([] {
  for (const StatementInfo& row : kStatements) {
    if (row.opcode == kNoOpcode) continue;
    const char opcode = static_cast<char>(row.opcode);
    if (substitute(opcode) != opcode) return false;
    if (opcode == kRecordEnd || opcode == kEndMarkerByte || opcode == kGroupMarkerByte ||
        opcode == kLabelMark)
      return false;
  }
  return true;
}());

std::string substitute(std::string_view text) {
  std::string result(text);
  substitute_in_place(result);
  return result;
}

void substitute_in_place(std::string& text) {
  for (char& c : text) c = substitute(c);
}

std::string code_record(unsigned char opcode, std::string_view operand) {
  std::string record(record_layout::code_size(operand), '\0');
  record_layout::code(record.data(), opcode, operand);
  return record;
}

std::string label_record(std::string_view line) {
  std::string record(record_layout::label_size(line), '\0');
  record_layout::label(record.data(), line);
  return record;
}

std::string condition_record(std::string_view condition) {
  std::string record(record_layout::condition_size(condition), '\0');
  record_layout::condition(record.data(), condition);
  return record;
}

GroupReader::Take GroupReader::next(std::string_view& record) {
  if (final_ != Take::kRecord) {
    record = final_record_;
    return final_;
  }
  const std::size_t end = group_.find(kRecordEnd, position_);
  if (end == std::string_view::npos) {
    // No terminator up to the group's end (nothing at all when the group ran
    // out right behind one): the record would continue past the group.
    final_ = Take::kDamaged;
    final_record_ = group_.substr(position_);
    position_ = group_.size();
    record = final_record_;
    return final_;
  }
  record = group_.substr(position_, end - position_);
  position_ = end + 1;
  if (record.size() == 1 && (record[0] == kGroupMarkerByte || record[0] == kEndMarkerByte)) {
    // A marker ends the group; whatever follows it on the line is not read.
    final_ = record[0] == kGroupMarkerByte ? Take::kGroupEnd : Take::kProgramEnd;
    final_record_ = record;
    return final_;
  }
  if (!record.empty() && record[0] == kLabelMark) return Take::kLabel;
  return Take::kRecord;
}

}  // namespace vx
