// The variable table of a running script: slots 0 to 500 of names and text
// values. Slots 1 to 3 hold the built-ins, 4 to 500 the declared variables.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vx {

class VariableTable {
 public:
  static constexpr int kSlots = 501;
  static constexpr int kSearchBound = 500;  // last slot a lookup visits
  static constexpr int kFirstFree = 4;
  static constexpr int kNotFound = -1;
  static constexpr int kOwnName = 1, kCommandLine = 2, kCursorRow = 3;

  /// The first slot from 1 to 500 whose name equals `name` exactly (case
  /// counts), or kNotFound. The empty name finds the first free slot.
  int find_variable(std::string_view name) const;

  /// Stores `name` in the next free slot, whatever slots already hold it.
  /// Past slot 500 nothing is stored (the declaration is lost).
  void declare_variable(std::string_view name);

  /// Sets the name and value of a built-in slot.
  void set_builtin(int slot, std::string_view name, std::string_view value);
  /// Gives a slot `value` again (nothing is copied when it holds it still).
  void reset_value(int slot, std::string_view value) {
    if (values_[slot] != value) values_[slot].assign(value);
  }

  const std::string& name(int slot) const { return names_[slot]; }
  std::string& value(int slot) { return values_[slot]; }
  const std::string& value(int slot) const { return values_[slot]; }
  int next_free() const { return next_free_; }

 private:
  std::array<std::string, kSlots> names_;
  std::array<std::string, kSlots> values_;
  int next_free_ = kFirstFree;
};

}  // namespace vx
