/*
 * Stores and finds labels by linear probing: add, find and rehash share probe, and the load limit
 * that add keeps leaves free slots to end its search.
 */
#include "language/label_index.h"

#include <string>

namespace vx {

// FNV-1a: labels are short, and a few instructions a byte is all a probe
// should cost.
std::size_t LabelIndex::hash(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // The high half is folded in because probe's mask keeps just the low bits.
  return static_cast<std::size_t>(h ^ (h >> 32));
}

// Needs a non-empty table: with no slots the mask would wrap to all ones.
std::size_t LabelIndex::probe(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash(name) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.place == kNotFound ||
        (slot.size == name.size() && std::char_traits<char>::compare(slot.data, name.data(), name.size()) == 0))
      return i;
  }
}

void LabelIndex::rehash(std::size_t slots) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(slots, Slot{});
  for (const Slot& slot : old)
    if (slot.place != kNotFound) slots_[probe({slot.data, slot.size})] = slot;
}

void LabelIndex::reserve(std::size_t labels) {
  std::size_t slots = 64;
  while (4 * labels > 3 * slots) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
}

void LabelIndex::add(std::string_view name, std::uint32_t place) {
  // Growth comes before the probe, since a rehash would leave the slot reference dangling. With 64
  // slots, the 49th name gives 196 > 192 and doubles them.
  if (4 * (count_ + 1) > 3 * slots_.size()) rehash(slots_.empty() ? 64 : 2 * slots_.size());
  Slot& slot = slots_[probe(name)];
  if (slot.place != kNotFound) return;  // the first label of the name stays
  slot = {name.data(), static_cast<std::uint32_t>(name.size()), place};
  ++count_;
}

std::uint32_t LabelIndex::find(std::string_view name) const {
  if (slots_.empty()) return kNotFound;
  // A miss ends at a free slot, whose place is already kNotFound.
  return slots_[probe(name)].place;
}

}  // namespace vx
