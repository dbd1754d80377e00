// The variable table: lookup, declaration, and the number kept beside a value.
#include "core/variable_table.h"

#include "core/number_text.h"

namespace vx {

int VariableTable::find_variable(std::string_view name) const {
  // The size and the first byte rule out most slots before a comparison.
  for (int slot = 1; slot <= kSearchBound; ++slot) {
    const std::string& candidate = slots_[slot].name;
    if (candidate.size() == name.size() && (name.empty() || candidate[0] == name[0]) &&
        candidate == name)
      return slot;
  }
  return kNotFound;
}

int VariableTable::find_variable(std::string_view name, Lookup& kept) const {
  const int slot = find_variable(name);
  kept.slot = static_cast<std::int16_t>(slot);
  kept.lasting = slot != kNotFound && !name.empty();
  kept.asked = kept.lasting ? renames_ : names_written_;
  return slot;
}

void VariableTable::declare_variable(std::string_view name) {
  // Slots past the search bound do not exist: a declaration there is lost,
  // and the count stops so that it can never run past the table.
  if (next_free_ > kSearchBound) return;
  slots_[next_free_].name.assign(name);
  ++next_free_;
  ++names_written_;
}

void VariableTable::set_builtin(int slot, std::string_view name, std::string_view value) {
  slots_[slot].name.assign(name);
  ++renames_;
  ++names_written_;
  set_value(slot, value);
}

// Any number other than the whole ones that set_number keeps has its text
// rounded to 7 digits: that text is what to_number reads, when asked.
void VariableTable::set_number_text(Slot& s, float x) {
  number_text(x, s.value);
  changed(s);
}

void VariableTable::parse_number(const Slot& s) {
  s.number = to_number(s.value);
  s.number_known = true;
}

void VariableTable::write_text(const Slot& s) {
  number_text(s.number, s.value);
  s.text_behind = false;
}

}  // namespace vx
