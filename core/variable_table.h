// The variable table of a running script: slots 0 to 500 of names and text
// values. Slots 1 to 3 hold the built-ins, 4 to 500 the declared variables.
//
// Beside each value the table keeps a count of its writes and, where it is
// known, the value as a number (to_number of the text), so that statements
// carried out again and again neither compare nor parse what has not changed;
// a counter's text is written only when someone reads it. Values share
// their characters (SharedText): a value copied from slot to slot costs a
// count, and its characters are copied only when one of the slots writes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/shared_text.h"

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
  [[gnu::noinline]] int find_variable(std::string_view name) const;
  /// Counts declarations and renames: while it is unchanged, every name
  /// finds the slot it found before.
  std::uint32_t names_written() const { return names_written_; }

  /// Stores `name` in the next free slot, whatever slots already hold it.
  /// Past slot 500 nothing is stored (the declaration is lost).
  [[gnu::noinline]] void declare_variable(std::string_view name);

  /// Sets the name and value of a built-in slot.
  void set_builtin(int slot, std::string_view name, std::string_view value);

  const std::string& name(int slot) const { return slots_[slot].name; }
  const std::string& value(int slot) const {
    const Slot& s = slots_[slot];
    if (s.text_behind) write_text(s);
    return s.value.str();
  }
  int next_free() const { return next_free_; }

  /// Counts the writes to a slot's value: while it is unchanged, so is the
  /// value.
  std::uint32_t version(int slot) const { return slots_[slot].version; }
  /// Counts the writes to a slot's text other than appends (a whole number
  /// kept as a number counts when its text is written): while it is
  /// unchanged, every text read from the slot since then begins its text now.
  std::uint32_t rewrites(int slot) const { return slots_[slot].rewrites; }

  /// The value, its characters shared: a copy of it keeps this value
  /// whatever is written to the slot later.
  const SharedText& shared_value(int slot) const {
    const Slot& s = slots_[slot];
    if (s.text_behind) write_text(s);
    return s.value;
  }

  /// The value becomes `text`.
  void set_value(int slot, std::string_view text) {
    Slot& s = slots_[slot];
    s.value.assign(text);
    changed(s);
    ++s.rewrites;
  }
  /// The value becomes `text`, its characters shared, not copied.
  void set_value(int slot, const SharedText& text) {
    Slot& s = slots_[slot];
    s.value = text;
    changed(s);
    ++s.rewrites;
  }
  /// set_value(slot, text), but nothing is written (nor counted) when the
  /// slot holds these very characters already.
  void share_value(int slot, const SharedText& text) {
    Slot& s = slots_[slot];
    if (!s.text_behind && s.value.shares_with(text)) return;
    set_value(slot, text);
  }
  /// Gives a slot `text` again; nothing is written when it holds it still.
  void reset_value(int slot, std::string_view text) {
    if (value(slot) != text) set_value(slot, text);
  }
  /// `text` is appended to the value.
  void append_value(int slot, std::string_view text) {
    Slot& s = slots_[slot];
    if (s.text_behind) write_text(s);
    s.value.append(text);
    changed(s);
  }
  /// The value becomes number_text(x). A whole number of a magnitude below
  /// 10000000 is kept as the number: its text, which to_number reads back
  /// as that number exactly, is written when it is first read.
  void set_number(int slot, float x) {
    Slot& s = slots_[slot];
    if (x > -1e7f && x < 1e7f && static_cast<float>(static_cast<long>(x)) == x) {
      s.number = x + 0.0f;  // -0 is written " 0", which reads as +0
      s.number_known = s.whole = s.text_behind = true;
      ++s.version;  // the text is rewritten when it is written (write_text)
    } else {
      set_number_text(s, x);
    }
  }

  /// set_number(slot, x) of a whole number x (the sum of two, say), on a
  /// shorter path while x is kept as the number.
  void set_whole_number(int slot, float x) {
    Slot& s = slots_[slot];
    if (!(std::fabs(x) < 1e7f)) [[unlikely]] {
      set_number(slot, x);
      return;
    }
    s.number = x + 0.0f;
    s.number_known = s.whole = s.text_behind = true;
    ++s.version;
  }

  /// to_number of the value, parsed once per write.
  float number(int slot) const {
    const Slot& s = slots_[slot];
    if (!s.number_known) parse_number(s);
    return s.number;
  }
  /// True when the value is number_text(x) of a whole number x of a
  /// magnitude below 10000000 that set_number wrote: two such values are
  /// equal texts exactly when they are equal numbers.
  bool whole_number(int slot, float& x) const {
    const Slot& s = slots_[slot];
    x = s.number;
    return s.whole;
  }

 private:
  struct Slot {
    std::string name;
    mutable SharedText value;
    std::uint32_t version = 0;
    mutable std::uint32_t rewrites = 0;
    mutable bool number_known = true;  // `number` is to_number(value); "" is 0
    bool whole = false;                // see whole_number
    mutable bool text_behind = false;  // `value` is yet to be written from `number`
    mutable float number = 0;
  };
  static void changed(Slot& s) {
    ++s.version;
    s.number_known = s.whole = s.text_behind = false;
  }
  static void parse_number(const Slot& s);
  static void write_text(const Slot& s);
  static void set_number_text(Slot& s, float x);

  // Every name that is not empty and the first slot holding it, so that a
  // lookup costs the same among 5 names as among 490 (a name found by its
  // text, without a copy).
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  void index_names();

  std::array<Slot, kSlots> slots_;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> first_slot_;
  int next_free_ = kFirstFree;
  std::uint32_t names_written_ = 0;  // by declare_variable and set_builtin
};

}  // namespace vx
