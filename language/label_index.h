// The label places of a program, found by name: an open-addressing table of
// views into the program's text (which must outlive it), the first label of
// each name winning. One array, no allocation per label: a script of many
// labels indexes them in one pass and finds each with a probe or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vx {

class LabelIndex {
 public:
  static constexpr std::uint32_t kNotFound = ~std::uint32_t{0};

  void clear() {
    slots_.clear();
    count_ = 0;
  }
  /// Room for `labels` names, taken at once.
  void reserve(std::size_t labels);
  /// Adds `place` under `name` unless a label of that name is indexed
  /// already: the first one stays.
  void add(std::string_view name, std::uint32_t place);
  /// The place of the first label added under `name`, or kNotFound.
  std::uint32_t find(std::string_view name) const;
  std::size_t size() const { return count_; }

 private:
  struct Slot {
    const char* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t place = kNotFound;  // kNotFound: the slot is free
  };
  static std::size_t hash(std::string_view name);
  // The slot holding `name`, or the free slot where it belongs.
  std::size_t probe(std::string_view name) const;
  void rehash(std::size_t slots);

  std::vector<Slot> slots_;  // a power of two long, at most three quarters full
  std::size_t count_ = 0;
};

}  // namespace vx
