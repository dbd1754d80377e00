// The label index against a map filled by the same rule: the first label of
// a name wins, names match exactly (case and blanks count).
#include "language/label_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vx {
namespace {

TEST(LabelIndex, FirstLabelOfANameWins) {
  const std::vector<std::string> names{"loop", "LOOP", "loop ", "", "loop", "end", " loop", ""};
  LabelIndex index;
  EXPECT_EQ(index.find("loop"), LabelIndex::kNotFound);  // nothing added yet
  for (std::uint32_t place = 0; place < names.size(); ++place) index.add(names[place], place * 10);
  const struct {
    std::string_view name;
    std::uint32_t place;
  } cases[] = {
      {"loop", 0},  {"LOOP", 10}, {"loop ", 20}, {"", 30}, {"end", 50},
      {" loop", 60}, {"Loop", LabelIndex::kNotFound}, {"lo", LabelIndex::kNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(index.find(c.name), c.place) << '"' << c.name << '"';
  EXPECT_EQ(index.size(), 6u);
  index.clear();
  EXPECT_EQ(index.find("loop"), LabelIndex::kNotFound);
}

TEST(LabelIndex, AgreesWithAMapThroughGrowth) {
  // Many names, some repeated, added across several growths of the table;
  // names that share long prefixes and names that differ only in length.
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("l" + std::to_string(i * 7919 % 3001));
  for (int i = 0; i < 200; ++i) names.push_back(std::string(static_cast<std::size_t>(i % 50), 'x'));
  LabelIndex index, reserved;
  reserved.reserve(3000);
  std::map<std::string, std::uint32_t> first;
  for (std::uint32_t place = 0; place < names.size(); ++place) {
    index.add(names[place], place);
    reserved.add(names[place], place);
    first.emplace(names[place], place);
  }
  EXPECT_EQ(index.size(), first.size());
  for (const auto& [name, place] : first) {
    ASSERT_EQ(index.find(name), place) << name;
    ASSERT_EQ(reserved.find(name), place) << name;
  }
  EXPECT_EQ(index.find("l3001"), LabelIndex::kNotFound);
  EXPECT_EQ(index.find(std::string(50, 'x')), LabelIndex::kNotFound);
}

}  // namespace
}  // namespace vx
