// Code records back to statement text, for VX_TRACE.
#include "runtime/record_text.h"

#include <cstdio>

#include "language/statement_table.h"

namespace vx {

namespace {

// The length of an IF condition at the start of `text`, as the compiler
// took it: [name], one sign, then 'text' or [other]; NOT in front. npos when
// the text has no such shape (a damaged record).
std::size_t condition_length(std::string_view text) {
  std::size_t start = begins_with_keyword(text, "NOT") ? 4 : 0;
  const std::size_t first = text.find(']', start);
  if (first == std::string_view::npos || first + 2 >= text.size()) return std::string_view::npos;
  const char opening = text[first + 2];
  const char closing = opening == '\'' ? '\'' : opening == '[' ? ']' : '\0';
  if (!closing) return std::string_view::npos;
  const std::size_t end = text.find(closing, first + 3);
  return end == std::string_view::npos ? end : end + 1;
}

}  // namespace

std::string record_text(std::string_view record) {
  std::string text;
  while (!record.empty()) {
    const auto opcode = static_cast<unsigned char>(record[0]);
    std::string_view operand = record.substr(1);
    const StatementInfo* info = statement_for_opcode(opcode);
    if (!info) {
      char code[8];
      std::snprintf(code, sizeof code, "<0x%02X>", opcode);
      return text.append(code).append(operand);
    }
    if (info->kind == Statement::kStop) return text.append("END");
    text.append(info->keyword);
    if (info->operand_column == 0) return text;
    // The columns between the keyword and the operand held a separator.
    for (int c = static_cast<int>(info->keyword.size()) + 1; c < info->operand_column; ++c) text.push_back(' ');
    if (info->kind != Statement::kIf) return text.append(operand);
    const std::size_t length = condition_length(operand);
    if (length == std::string_view::npos) return text.append(operand);
    text.append(operand.substr(0, length)).push_back(' ');
    record = operand.substr(length);  // the guarded record
  }
  return text;
}

}  // namespace vx
