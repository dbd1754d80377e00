// The variable table: exact lookup, declaration order, the end of the table;
// lookups kept beside a name, the number kept beside a value, write counts,
// values that share their characters.
#include "core/variable_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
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

TEST(VariableTable, ABuiltinRenamedIsFoundBeforeADeclaredName) {
  VariableTable table = with_builtins();
  table.declare_variable("x");
  table.declare_variable("y");
  table.set_builtin(2, "x", "");
  EXPECT_EQ(table.find_variable("x"), 2);
  EXPECT_EQ(table.find_variable("cmdln"), VariableTable::kNotFound);
  table.set_builtin(2, "cmdln", "");
  EXPECT_EQ(table.find_variable("x"), 4);
  EXPECT_EQ(table.find_variable("y"), 5);
  table.set_builtin(1, "", "");
  EXPECT_EQ(table.find_variable(""), 1);
}

// The ways a slot's value is written, each with the text it leaves behind
// when the slot held "old".
struct Write {
  const char* name;
  std::function<void(VariableTable&, int)> write;
  const char* result;
};
const Write kWrites[] = {
    {"set", [](VariableTable& t, int slot) { t.set_value(slot, "new"); }, "new"},
    {"reset", [](VariableTable& t, int slot) { t.reset_value(slot, "new"); }, "new"},
    {"append", [](VariableTable& t, int slot) { t.append_value(slot, "+"); }, "old+"},
    {"whole number", [](VariableTable& t, int slot) { t.set_number(slot, 2); }, " 2"},
    {"other number", [](VariableTable& t, int slot) { t.set_number(slot, 0.5f); }, " .5"},
    {"shared text", [](VariableTable& t, int slot) { t.set_value(slot, t.shared_value(VariableTable::kOwnName)); },
     "DEMO.VX"},
};

// A shared value holds the value as it was when taken, whichever way the
// slot is written next.
TEST(VariableTable, ASharedValueKeepsItsText) {
  for (const Write& w : kWrites) {
    SCOPED_TRACE(w.name);
    VariableTable table = with_builtins();
    table.declare_variable("a");
    table.declare_variable("b");
    table.set_value(4, "old");
    const SharedText copy = table.shared_value(4);
    w.write(table, 5);
    EXPECT_EQ(copy.str(), "old");
    w.write(table, 4);
    EXPECT_EQ(copy.str(), "old");
    EXPECT_EQ(table.value(4), w.result);
    w.write(table, 4);
    EXPECT_EQ(copy.str(), "old");
  }
}

// Two slots that share a text: a write to either shows in that slot alone,
// also where the value was a counter's text yet to be written.
TEST(VariableTable, AWriteShowsOnlyInTheSlotWritten) {
  for (const Write& w : kWrites) {
    for (const bool counter : {false, true}) {
      for (const int written : {4, 5}) {
        SCOPED_TRACE(testing::Message() << w.name << (counter ? ", a counter" : "") << ", slot " << written);
        VariableTable table = with_builtins();
        table.declare_variable("t");
        table.declare_variable("u");
        if (counter) table.set_number(4, 7);
        else table.set_value(4, "old");
        table.set_value(5, table.shared_value(4));
        const std::string before = table.value(4);
        w.write(table, written);
        const int other = written == 4 ? 5 : 4;
        EXPECT_EQ(table.value(other), before);
        if (!counter) {
          EXPECT_EQ(table.value(written), w.result);
        }
      }
    }
  }
}

// A counter shares its text, then counts on: neither the slot that took
// the text nor the counter sees the other's writes.
TEST(VariableTable, ACounterThatSharedItsTextCountsOnAlone) {
  VariableTable table = with_builtins();
  table.declare_variable("i");
  table.declare_variable("j");
  table.set_number(4, 7);
  table.set_value(5, table.shared_value(4));
  table.set_number(4, 8);
  EXPECT_EQ(table.value(4), " 8");
  EXPECT_EQ(table.value(5), " 7");
  table.set_value(4, table.shared_value(5));  // back to the text of 7, shared
  table.set_number(5, 9);
  EXPECT_EQ(table.value(5), " 9");  // written into characters of its own
  EXPECT_EQ(table.value(4), " 7");
  EXPECT_EQ(table.number(4), 7.0f);
}

// LET chains u <- t <- s: each link shares the same characters, and a write
// anywhere in the chain leaves the others as they were.
TEST(VariableTable, ChainsOfSharedValuesStayApart) {
  const std::string long_text(16384, 'x');
  for (int written = 4; written <= 6; ++written) {
    SCOPED_TRACE(written);
    VariableTable table = with_builtins();
    for (const char* name : {"s", "t", "u"}) table.declare_variable(name);
    table.set_value(4, long_text);
    table.set_value(5, table.shared_value(4));
    table.set_value(6, table.shared_value(5));
    EXPECT_TRUE(table.shared_value(6).shares_with(table.shared_value(4)));  // no copy made
    table.append_value(written, "!");
    for (int slot = 4; slot <= 6; ++slot) EXPECT_EQ(table.value(slot), slot == written ? long_text + "!" : long_text);
    table.append_value(written, "?");  // now its own: the others still unchanged
    for (int slot = 4; slot <= 6; ++slot)
      EXPECT_EQ(table.value(slot), slot == written ? long_text + "!?" : long_text);
  }
}

// A slot given its own value, or another slot's characters while it shares
// them, keeps its text; texts read from a slot or from one that shares its
// characters may be written back and appended.
TEST(VariableTable, ASlotGivenItsOwnValueKeepsIt) {
  VariableTable table = with_builtins();
  table.declare_variable("a");
  table.declare_variable("b");
  table.set_value(4, "abc");
  table.set_value(4, table.shared_value(4));
  EXPECT_EQ(table.value(4), "abc");
  table.set_value(4, table.value(4));
  EXPECT_EQ(table.value(4), "abc");
  table.set_value(5, table.shared_value(4));
  table.set_value(4, table.value(5));  // characters both slots share
  table.append_value(5, table.value(4));
  EXPECT_EQ(table.value(4), "abc");
  EXPECT_EQ(table.value(5), "abcabc");
  table.append_value(5, table.value(5));  // its own characters
  EXPECT_EQ(table.value(5), "abcabcabcabc");
  table.set_value(4, std::string_view(table.value(5)).substr(3, 3));
  EXPECT_EQ(table.value(4), "abc");
}

// Random writes over a few slots and kept copies, against plain strings.
TEST(VariableTable, SharedValuesReadAsCopiesWould) {
  std::mt19937 random(30);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    VariableTable table = with_builtins();
    std::vector<std::string> model(8);
    for (int slot = 4; slot < 8; ++slot) table.declare_variable(std::string(1, static_cast<char>('a' + slot)));
    std::vector<SharedText> kept(3);
    std::vector<std::string> kept_model(3);
    for (int step = 0; step < 600; ++step) {
      const int a = 4 + static_cast<int>(random() % 4), b = 4 + static_cast<int>(random() % 4);
      const std::size_t k = random() % kept.size();
      switch (random() % 8) {
        case 0: table.set_value(a, table.shared_value(b)); model[a] = model[b]; break;
        case 1: kept[k] = table.shared_value(a); kept_model[k] = model[a]; break;
        case 2: table.set_value(a, kept[k]); model[a] = kept_model[k]; break;
        case 3: table.append_value(a, table.value(b)); model[a] += model[b]; break;
        case 4: table.append_value(a, "xyz"); model[a] += "xyz"; break;
        case 5: table.set_value(a, "text"); model[a] = "text"; break;
        case 6: {
          const float x = static_cast<float>(random() % 5) / 2;
          table.set_number(a, x);
          model[a] = number_text(x);
          break;
        }
        default: {
          const std::string part = model[b].substr(0, model[b].size() / 2);
          table.set_value(a, std::string_view(table.value(b)).substr(0, part.size()));
          model[a] = part;
          break;
        }
      }
      if (model[a].size() > 4096) { table.set_value(a, ""); model[a].clear(); }
      for (int slot = 4; slot < 8; ++slot) ASSERT_EQ(table.value(slot), model[slot]) << "slot " << slot;
      for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i].str(), kept_model[i]) << "copy " << i;
    }
  }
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

// While names_written() is unchanged, every name finds the slot it found
// before (decoded statements keep their slots on that word): random steps
// over a few names, the empty one included, and the table filled to its end.
TEST(VariableTable, AnswersHoldWhileNoNameIsWritten) {
  const std::vector<std::string> names = {"", "a", "b", "ab", "csrlin", "x"};
  std::mt19937 random(15);
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    VariableTable table = with_builtins();
    std::vector<int> kept(names.size());
    std::vector<std::uint32_t> kept_at(names.size(), ~0u);
    for (int step = 0; step < 2400; ++step) {  // past 500 slots: declarations are lost
      const std::size_t name = random() % names.size();
      switch (random() % 8) {
        case 0: table.set_builtin(1 + static_cast<int>(random() % 3), names[name], "v"); break;
        case 1:
        case 2: table.declare_variable(names[name]); break;
        default: break;  // only look
      }
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (kept_at[i] == table.names_written()) {
          ASSERT_EQ(kept[i], table.find_variable(names[i])) << "name " << names[i];
        }
        kept[i] = table.find_variable(names[i]);
        kept_at[i] = table.names_written();
      }
    }
  }
}

TEST(VariableTable, DeclarationsAndRenamesCountAsNamesWritten) {
  VariableTable table = with_builtins();
  std::uint32_t before = table.names_written();
  table.declare_variable("y");
  EXPECT_NE(table.names_written(), before);  // the empty name now finds the next slot
  before = table.names_written();
  table.declare_variable("x");
  EXPECT_NE(table.names_written(), before);  // "x" now found
  EXPECT_EQ(table.find_variable("x"), 5);
  before = table.names_written();
  table.set_builtin(1, "x", "");
  EXPECT_NE(table.names_written(), before);  // a built-in's new name can come first
  EXPECT_EQ(table.find_variable("x"), 1);
  before = table.names_written();
  (void)table.find_variable("x");
  table.set_value(5, "v");
  EXPECT_EQ(table.names_written(), before);  // looking and writing values rename nothing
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

// A shared text counts as a write of the text; a counter's text written to
// be shared counts once, as when it is read; an append to characters that
// are shared is an append still. The number is the new text's.
TEST(VariableTable, SharedWritesAreCountedAsCopiesWere) {
  VariableTable table = with_builtins();
  table.declare_variable("t");
  table.declare_variable("u");
  table.set_value(4, "&H10");
  const std::uint32_t version = table.version(5), rewrites = table.rewrites(5);
  table.set_value(5, table.shared_value(4));
  EXPECT_EQ(table.version(5), version + 1);
  EXPECT_EQ(table.rewrites(5), rewrites + 1);
  EXPECT_EQ(table.number(5), 16.0f);
  const std::uint32_t source_rewrites = table.rewrites(4);
  table.append_value(4, "1");
  EXPECT_EQ(table.rewrites(4), source_rewrites);
  EXPECT_EQ(table.version(5), version + 1);
  EXPECT_EQ(table.number(4), 257.0f);
  EXPECT_EQ(table.number(5), 16.0f);

  table.set_number(4, 12);
  const std::uint32_t counter_rewrites = table.rewrites(4), counter_version = table.version(4);
  table.set_value(5, table.shared_value(4));
  EXPECT_EQ(table.rewrites(4), counter_rewrites + 1);  // its text written
  EXPECT_EQ(table.version(4), counter_version);
  (void)table.shared_value(4);
  EXPECT_EQ(table.rewrites(4), counter_rewrites + 1);  // once only
  EXPECT_EQ(table.value(5), " 12");
  float whole;
  EXPECT_FALSE(table.whole_number(5, whole));  // a text, as set_value writes it
  EXPECT_EQ(table.number(5), 12.0f);
}

// share_value writes nothing when the slot holds the very characters
// already, but a counter whose text is still to be written holds none yet.
TEST(VariableTable, SharingTheHeldCharactersWritesNothing) {
  VariableTable table = with_builtins();
  table.declare_variable("t");
  table.declare_variable("u");
  table.set_value(4, "&H10");
  table.share_value(5, table.shared_value(4));
  const std::uint32_t version = table.version(5), rewrites = table.rewrites(5);
  table.share_value(5, table.shared_value(4));
  EXPECT_EQ(table.version(5), version);
  EXPECT_EQ(table.rewrites(5), rewrites);
  EXPECT_EQ(table.number(5), 16.0f);

  table.set_whole_number(5, 3);  // the old characters held still, to be rewritten
  table.share_value(5, table.shared_value(4));
  EXPECT_EQ(table.value(5), "&H10");
  EXPECT_EQ(table.number(5), 16.0f);
  float whole;
  EXPECT_FALSE(table.whole_number(5, whole));
}

}  // namespace
}  // namespace vx
