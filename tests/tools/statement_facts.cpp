// vx_statement_facts: the statement table as the keyword lists outside the
// C++ need it (tests/keywords/check.py compares them with it). One line a
// statement, in the table's order:
//   KEYWORD ROLE KNOWN OPCODE
// ROLE is action, condition, jump, end, label or comment (what editors
// colour it as); KNOWN is vxi for the statements vxi knows, compiled for
// those only compiled programs know; OPCODE is the code record's first
// byte as two lower-case hex digits, or - when it writes no record.
#include <cstdio>

#include "language/statement_table.h"

namespace {

const char* role_name(vx::Role role) {
  switch (role) {
    case vx::Role::kAction: return "action";
    case vx::Role::kCondition: return "condition";
    case vx::Role::kJump: return "jump";
    case vx::Role::kEnd: return "end";
    case vx::Role::kLabel: return "label";
    case vx::Role::kComment: return "comment";
  }
  return "?";
}

}  // namespace

int main() {
  for (const vx::StatementInfo& row : vx::kStatements) {
    std::printf("%.*s %s %s ", static_cast<int>(row.keyword.size()), row.keyword.data(), role_name(row.role),
                row.interpreted ? "vxi" : "compiled");
    if (row.opcode == vx::kNoOpcode) std::printf("-\n");
    else std::printf("%02x\n", row.opcode);
  }
  return 0;
}
