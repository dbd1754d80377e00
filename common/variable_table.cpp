// The variable table: lookup and declaration.
#include "common/variable_table.h"

namespace vx {

int VariableTable::find_variable(std::string_view name) const {
  // The size and the first byte rule out most slots before a comparison.
  for (int slot = 1; slot <= kSearchBound; ++slot) {
    const std::string& candidate = names_[slot];
    if (candidate.size() == name.size() && (name.empty() || candidate[0] == name[0]) &&
        candidate == name)
      return slot;
  }
  return kNotFound;
}

void VariableTable::declare_variable(std::string_view name) {
  // Slots past the search bound do not exist: a declaration there is lost,
  // and the count stops so that it can never run past the table.
  if (next_free_ > kSearchBound) return;
  names_[next_free_].assign(name);
  ++next_free_;
}

void VariableTable::set_builtin(int slot, std::string_view name, std::string_view value) {
  names_[slot].assign(name);
  values_[slot].assign(value);
}

}  // namespace vx
