// The variable table: exact lookup, declaration order, the end of the table;
// lookups kept beside a name, the number kept beside a value, write counts.
#include "core/variable_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/number_text.h"

namespace vx {
namespace {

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
  EXPECT_EQ(table.find_variable("Count"), VariableTable::kNotFound);
  EXPECT_EQ(table.find_variable("coun"), VariableTable::kNotFound);
  EXPECT_EQ(table.find_variable("a"), 5);
  EXPECT_EQ(table.name(6), "a");  // declared twice: the second slot is never found
  EXPECT_EQ(table.next_free(), 7);
}

TEST(VariableTable, EmptyNameFindsTheFirstFreeSlot) {
  VariableTable table = with_builtins();
  EXPECT_EQ(table.find_variable(""), 4);
  table.declare_variable("x");
  EXPECT_EQ(table.find_variable(""), 5);
}

TEST(VariableTable, DeclarationKeepsTheSlotValue) {
  VariableTable table = with_builtins();
  table.declare_variable("x");
  EXPECT_EQ(table.value(4), "");
  table.set_value(4, "kept");
  table.declare_variable("x");
  EXPECT_EQ(table.value(table.find_variable("x")), "kept");
}

TEST(VariableTable, DeclarationsPastSlot500AreLost) {
  VariableTable table = with_builtins();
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
  EXPECT_EQ(table.next_free(), 501);
}

// A kept answer is the table's answer, whatever was declared or renamed
// since it was kept: random steps over a few names, the empty one included,
// and the table filled to its end.
TEST(VariableTable, KeptLookupsGiveTheTablesAnswer) {
  const std::vector<std::string> names = {"", "a", "b", "ab", "csrlin", "x"};
  std::mt19937 random(15);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    VariableTable table = with_builtins();
    std::vector<VariableTable::Lookup> kept(names.size());
    for (int step = 0; step < 2400; ++step) {  // past 500 slots: declarations are lost
      const std::size_t name = random() % names.size();
      switch (random() % 8) {
        case 0: table.set_builtin(1 + static_cast<int>(random() % 3), names[name], "v"); break;
        case 1:
        case 2: table.declare_variable(names[name]); break;
        default: break;  // only look
      }
      for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(table.find_variable(names[i], kept[i]), table.find_variable(names[i])) << "name " << names[i];
    }
  }
}

TEST(VariableTable, KeptLookupsAskAgainOnlyWhenTheyMust) {
  VariableTable table = with_builtins();
  VariableTable::Lookup x, empty;
  EXPECT_EQ(table.find_variable("x", x), VariableTable::kNotFound);
  table.declare_variable("y");
  EXPECT_FALSE(table.holds(x));  // not found: asked again after each declaration
  table.declare_variable("x");
  EXPECT_EQ(table.find_variable("x", x), 5);
  table.declare_variable("x");
  table.declare_variable("z");
  EXPECT_TRUE(table.holds(x));  // found: the first slot it is in stays the first
  EXPECT_EQ(table.find_variable("", empty), 8);
  table.declare_variable("w");
  EXPECT_FALSE(table.holds(empty));  // the empty name finds the next free slot
  table.set_builtin(1, "x", "");
  EXPECT_FALSE(table.holds(x));  // a built-in's new name can come first
  EXPECT_EQ(table.find_variable("x", x), 1);
}

// The number kept beside a value written by set_number is what to_number
// reads from the text, bit for bit; only whole numbers below 10000000 in
// magnitude count as whole.
TEST(VariableTable, TheNumberBesideTheTextIsWhatToNumberReads) {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f / 3, 2.5f, 9999999.0f, -9999999.0f,
                               10000000.0f, -10000000.0f, 16777216.0f, 16777217.0f, 1e-3f, 1e-4f,
                               1e-40f, 123456.78f, FLT_MAX, -FLT_MAX, INFINITY, -INFINITY, NAN};
  for (int i = -20000; i <= 20000; ++i) values.push_back(static_cast<float>(i));
  for (int e = 0; e < 31; ++e) {
    const float p = std::ldexp(1.0f, e);
    for (float v : {p - 1, p, p + 1, -p, 3 * p, p / 7}) values.push_back(v);
  }
  for (float x = 9990000.0f; x < 10010000.0f; x += 997.0f) values.push_back(x);
  for (float x : values) {
    SCOPED_TRACE(x);
    VariableTable table = with_builtins();
    table.declare_variable("n");
    table.set_number(4, x);
    const float kept = table.number(4);
    float whole = 0;
    const bool is_whole = table.whole_number(4, whole);
    EXPECT_EQ(table.value(4), number_text(x));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kept), std::bit_cast<std::uint32_t>(to_number(table.value(4))));
    const bool expected_whole = std::isfinite(x) && std::fabs(x) < 1e7f && std::trunc(x) == x;
    EXPECT_EQ(is_whole, expected_whole);
    if (is_whole) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(whole), std::bit_cast<std::uint32_t>(kept));
    }
  }
}

TEST(VariableTable, WritesAreCountedAndForgetTheNumber) {
  VariableTable table = with_builtins();
  table.declare_variable("t");
  const std::uint32_t start = table.version(4);
  table.set_number(4, 7);
  EXPECT_EQ(table.version(4), start + 1);
  EXPECT_EQ(table.value(4), " 7");  // the text written when read: no write
  EXPECT_EQ(table.version(4), start + 1);
  table.append_value(4, "x");  // onto the text
  EXPECT_EQ(table.value(4), " 7x");
  EXPECT_EQ(table.number(4), 7.0f);
  float whole;
  EXPECT_FALSE(table.whole_number(4, whole));  // " 7x" is no number's text
  table.reset_value(4, " 7x");
  EXPECT_EQ(table.version(4), start + 2);  // the same text: nothing written
  table.set_value(4, "&H10");
  EXPECT_EQ(table.version(4), start + 3);
  EXPECT_EQ(table.number(4), 16.0f);
}

}  // namespace
}  // namespace vx
