// Keyword matching: the word-at-a-time prefix against the byte-by-byte rule.
#include "language/statement_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

struct Entry {
  std::string_view keyword;
};
constexpr std::array<Entry, 6> kTable{{{"ECHOLN"}, {"ECHO"}, {"END"}, {"%"}, {"CALCVAR"}, {"LONGWORD"}}};
constexpr auto kIndex = index_keywords(kTable);

// The rule written out byte by byte: the first keyword the text begins with.
std::size_t first_keyword_by_bytes(std::string_view text) {
  for (std::size_t k = 0; k < kTable.size(); ++k)
    if (begins_with_keyword(text, kTable[k].keyword)) return k;
  return kTable.size();
}

TEST(Keywords, OnlyTheLettersAToZAreRaised) {
  // Every byte value at every position of an eight-byte text, and in a
  // shorter text, agrees with upper_ascii byte by byte.
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < 8; ++at) {
      std::string text = "abcdefgh";
      text[at] = static_cast<char>(byte);
      std::uint64_t expected = 0;
      for (std::size_t i = 0; i < 8; ++i)
        expected |= std::uint64_t{static_cast<unsigned char>(upper_ascii(text[i]))} << (8 * i);
      ASSERT_EQ(upper_prefix_word(text), expected) << "byte " << byte << " at " << at;
      ASSERT_EQ(upper_prefix_word(text + "tail"), expected) << "byte " << byte << " at " << at;
      if (at == 7) continue;  // the shorter text: bytes 0 to at
      const std::uint64_t short_mask = (std::uint64_t{1} << (8 * (at + 1))) - 1;
      ASSERT_EQ(upper_prefix_word(std::string_view(text).substr(0, at + 1)), expected & short_mask);
    }
  }
}

TEST(Keywords, FirstMatchingKeywordInTableOrder) {
  const struct {
    std::string_view text;
    std::size_t keyword;
  } cases[] = {
      {"ECHOLN hi", 0},  {"echoln", 0},     {"EchoLnX", 0},      {"ECHO hi", 1},     {"ECHOL", 1},
      {"ECH", 6},        {"END", 2},        {"ending", 2},       {"EN", 6},          {"%label", 3},
      {"%", 3},          {"calcvar [x]", 4}, {"CALCVA", 6},      {"LONGWORD", 5},    {"longwordy", 5},
      {"LONGWOR", 6},    {"", 6},           {"\xC5" "CHO", 6},   {"E\xC3HO", 6},     {"ECHO\0LN", 1},
      {"{CHO", 6},       {"`CHO", 6},       {"ECH@", 6},         {" ECHO", 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_keyword(kIndex, c.text), c.keyword) << c.text;
    EXPECT_EQ(first_keyword_by_bytes(c.text), c.keyword) << c.text;
  }
}

}  // namespace
}  // namespace vx
