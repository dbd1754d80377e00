// Tests of sealing the runtime module file: the maker's line, the code start
// position and sealing twice.
#include "core/module_seal.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vx {
namespace {

// A stand-in for a linked module: `before` bytes, the slot, `after` bytes.
std::string image_with_slot(std::size_t before, std::size_t after) {
  // Neither filler byte occurs in the magic, so the slot's magic lies exactly at offset `before`
  // and nowhere else.
  std::string image(before, '\x7F');
  image.append(kCodeStartMagic);
  image.append(8, '\0');
  image.append(after, '\xEE');
  return image;
}

std::uint64_t position_in(const std::string& sealed) {
  // Takes the first magic and needs one to be present: a failed find would give a meaningless
  // offset.
  const std::size_t slot = sealed.find(kCodeStartMagic) + kCodeStartMagic.size();
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(sealed[slot + i]);
  return slot_position(bytes);
}

TEST(ModuleSeal, AppendsTheMakerLineAndItsOwnLengthPlusOne) {
  struct Row {
    std::size_t before, after;
  };
  // The first row ends right behind the slot, the least room seal_module accepts. The sealed
  // lengths need one, two, two and three position bytes: 0 + 24 + 0 + 61 gives 85, so the slot
  // holds 86.
  const Row rows[] = {{0, 0}, {3, 200}, {58000, 12}, {70000, 70000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.before) + "/" + std::to_string(row.after));
    const std::string image = image_with_slot(row.before, row.after);
    const std::string sealed = seal_module(image);
    EXPECT_EQ(sealed.size(), image.size() + kMakerTrailer.size());
    EXPECT_TRUE(sealed.ends_with(kMakerTrailer));
    EXPECT_EQ(position_in(sealed), sealed.size() + 1);
    // Only the slot's 8 bytes and the appended line differ from the image.
    std::string unpatched = sealed.substr(0, image.size());
    const std::size_t slot = row.before + kCodeStartMagic.size();
    // With the position zeroed again, any other byte that sealing had altered would show in the
    // comparison.
    unpatched.replace(slot, 8, 8, '\0');
    EXPECT_EQ(unpatched, image);
  }
}

TEST(ModuleSeal, PositionBytesAreLeastSignificantFirst) {
  // The slot's 24 bytes and the maker's line are taken off, so the sealed length is 0x010203 and
  // the three low position bytes all differ.
  const std::string sealed = seal_module(image_with_slot(0x010203 - 16 - 8 - kMakerTrailer.size(), 0));
  ASSERT_EQ(sealed.size() + 1, 0x010204u);
  const std::size_t slot = sealed.find(kCodeStartMagic) + kCodeStartMagic.size();
  // The explicit length keeps the NUL bytes, at which a plain literal would end.
  EXPECT_EQ(sealed.substr(slot, 8), std::string("\x04\x02\x01\0\0\0\0\0", 8));
}

TEST(ModuleSeal, SealingTwiceGivesTheSameBytes) {
  // The second call first drops the maker's line, then computes the same length and overwrites the
  // slot with the same position.
  const std::string once = seal_module(image_with_slot(100, 100));
  EXPECT_EQ(seal_module(once), once);
}

TEST(ModuleSeal, RefusesAnImageWithoutExactlyOneSlot) {
  const std::string twice = image_with_slot(10, 0) + image_with_slot(10, 10);
  std::string cut(kCodeStartMagic);
  // One byte short of the eight that the position needs.
  cut.append(7, '\0');
  const std::string images[] = {std::string(500, 'x'), twice, cut};
  for (const std::string& image : images) EXPECT_THROW(seal_module(image), std::runtime_error);
}

// The linker's proof: the bytes, in pieces of any size, carry the seal only
// when they are a sealed module as the build made it.
bool sealed_in_pieces(const std::string& file, std::size_t piece) {
  SealCheck check;
  // `piece` must not be 0, or the loop would not advance; substr shortens the last piece.
  for (std::size_t at = 0; at < file.size(); at += piece) check.feed(std::string_view(file).substr(at, piece));
  return check.sealed();
}

TEST(ModuleSeal, TheCheckKnowsASealedModuleOnly) {
  const std::string sealed = seal_module(image_with_slot(70000, 5000));
  std::string slot_changed = sealed;
  // Flips the lowest bit of the position: 75086 becomes 75087, while the length stays 75085.
  slot_changed[70000 + kCodeStartMagic.size()] ^= 1;
  const std::string other_sealed = seal_module(image_with_slot(10, 10));
  const struct {
    const char* name;
    std::string file;
    bool sealed;
  } cases[] = {
      {"a sealed module", sealed, true},
      {"a small sealed module", other_sealed, true},
      {"any other file", std::string(70000, 'x') + std::string(kMakerTrailer), false},
      {"an empty file", "", false},
      {"unsealed (the slot still 0)", image_with_slot(100, 100) + std::string(kMakerTrailer), false},
      {"a byte more at the end", sealed + "x", false},
      {"cut short by a byte", sealed.substr(0, sealed.size() - 1), false},
      {"a byte more in front", "x" + sealed, false},
      {"the slot changed", slot_changed, false},
      {"a module inside another file", "head " + other_sealed + " tail", false},
      {"two modules joined", other_sealed + other_sealed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Single bytes split the magic and the slot across calls, 4096 makes the window drop old bytes
    // between calls, and the largest size feeds each file whole.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20})
      EXPECT_EQ(sealed_in_pieces(c.file, piece), c.sealed) << "in pieces of " << piece;
  }
}

}  // namespace
}  // namespace vx
