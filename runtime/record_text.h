// A code record as the statement text it was compiled from, for the trace of
// compiled programs: the keyword, the operand in clear, and behind an IF
// condition the guarded record, shown the same way.
#pragma once

#include <string>
#include <string_view>

namespace vx {

/// `record`: the record's bytes up to its terminator, the operand's
/// substitution undone (an IF's condition and guarded record included).
/// An opcode no statement has shows as "<0xNN>".
std::string record_text(std::string_view record);

}  // namespace vx
