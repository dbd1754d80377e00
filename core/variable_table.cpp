// The variable table: lookup, declaration, and the number kept beside a value.
#include "core/variable_table.h"

#include "core/number_text.h"

namespace vx {

int VariableTable::find_variable(std::string_view name) const {
  if (!name.empty()) {
    const auto found = first_slot_.find(name);
    return found == first_slot_.end() ? kNotFound : found->second;
  }
  for (int slot = 1; slot <= kSearchBound; ++slot)
    if (slots_[slot].name.empty()) return slot;
  return kNotFound;
}

void VariableTable::declare_variable(std::string_view name) {
  // Slots past the search bound do not exist: a declaration there is lost,
  // and the count stops so that it can never run past the table.
  if (next_free_ > kSearchBound) return;
  slots_[next_free_].name.assign(name);
  if (!name.empty()) first_slot_.try_emplace(std::string(name), next_free_);  // an earlier slot stays first
  ++next_free_;
  ++names_written_;
}

void VariableTable::set_builtin(int slot, std::string_view name, std::string_view value) {
  slots_[slot].name.assign(name);
  index_names();
  ++names_written_;
  set_value(slot, value);
}

// After a rename (rare: the built-ins at start-up) the index is made anew.
void VariableTable::index_names() {
  first_slot_.clear();
  for (int slot = 1; slot <= kSearchBound; ++slot)
    if (!slots_[slot].name.empty()) first_slot_.try_emplace(slots_[slot].name, slot);
}

// Any number other than the whole ones that set_number keeps has its text
// rounded to 7 digits: that text is what to_number reads, when asked.
void VariableTable::set_number_text(Slot& s, float x) {
  number_text(x, s.value.replace());
  changed(s);
  ++s.rewrites;
}

void VariableTable::parse_number(const Slot& s) {
  s.number = to_number(s.value.str());
  s.number_known = true;
}

void VariableTable::write_text(const Slot& s) {
  number_text(s.number, s.value.replace());
  s.text_behind = false;
  ++s.rewrites;
}

}  // namespace vx
