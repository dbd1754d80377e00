// The variable table: exact lookup, declaration order, the end of the table.
#include "common/variable_table.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Checks lookup and declaration on a fresh table per test. Each starts from this helper, which
// names slots 1 to 3; set_builtin leaves the free-slot count alone, so the first declaration lands
// in slot 4.
VariableTable with_builtins() {
  VariableTable table;
  table.set_builtin(1, "ownname", "DEMO.VX");
  table.set_builtin(2, "cmdln", "");
  table.set_builtin(3, "csrlin", " 5");
  return table;
}

TEST(VariableTable, LookupIsExactAndFirstSlotWins) {
  VariableTable table = with_builtins();
  table.declare_variable("count");
  table.declare_variable("a");
  table.declare_variable("a");
  EXPECT_EQ(table.find_variable("ownname"), 1);
  EXPECT_EQ(table.find_variable("csrlin"), 3);
  EXPECT_EQ(table.find_variable("count"), 4);
  // Same length as "count" but another first byte; "coun" below shares the first byte and fails on
  // length.
  EXPECT_EQ(table.find_variable("Count"), VariableTable::kNotFound);
  EXPECT_EQ(table.find_variable("coun"), VariableTable::kNotFound);
  EXPECT_EQ(table.find_variable("a"), 5);
  EXPECT_EQ(table.name(6), "a");  // declared twice: the second slot is never found
  EXPECT_EQ(table.next_free(), 7);
}

TEST(VariableTable, EmptyNameFindsTheFirstFreeSlot) {
  VariableTable table = with_builtins();
  // Undeclared slots hold empty names, so an empty name matches the first of them.
  EXPECT_EQ(table.find_variable(""), 4);
  table.declare_variable("x");
  EXPECT_EQ(table.find_variable(""), 5);
}

TEST(VariableTable, DeclarationKeepsTheSlotValue) {
  VariableTable table = with_builtins();
  table.declare_variable("x");
  EXPECT_EQ(table.value(4), "");
  table.set_value(4, "kept");
  // This goes to slot 5; the lookup stops at slot 4, whose value declaring never touches.
  table.declare_variable("x");
  EXPECT_EQ(table.value(table.find_variable("x")), "kept");
}

TEST(VariableTable, DeclarationsPastSlot500AreLost) {
  VariableTable table = with_builtins();
  // Fills slots 4 to 500: v0 lands in 4, v496 in 4 + 496 = 500.
  for (int i = 0; i < 497; ++i) {
    std::string name = std::to_string(i);
    name.insert(name.begin(), 'v');
    table.declare_variable(name);
  }
  EXPECT_EQ(table.find_variable("v496"), 500);
  EXPECT_EQ(table.find_variable(""), VariableTable::kNotFound);  // no free slot left
  table.declare_variable("late");
  table.declare_variable("later");
  EXPECT_EQ(table.find_variable("late"), VariableTable::kNotFound);
  // Both late declarations returned before the increment.
  EXPECT_EQ(table.next_free(), 501);
}

}  // namespace
}  // namespace vx
