// A text that copies share: copying one costs a count, not its characters.
// The characters are copied only when one of the sharers writes them, so a
// write never shows in another copy, and a text nobody else holds is
// written in place (appends grow it as a std::string grows). The counts are
// plain numbers: a text and its copies belong to one thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

class SharedText {
 public:
  /// The empty text (all empty texts made so share one).
  SharedText() : body_(empty_body()) { ++body_->holders; }
  SharedText(const SharedText& other) : body_(other.body_) { ++body_->holders; }
  /// A moved-from text stays valid: moving copies.
  SharedText& operator=(const SharedText& other) {
    if (body_ != other.body_) share(other);
    return *this;
  }
  ~SharedText() {
    if (--body_->holders == 0) delete body_;
  }

  const std::string& str() const { return body_->text; }
  /// True when `other` holds these very characters (a copy not written since).
  bool shares_with(const SharedText& other) const { return body_ == other.body_; }

  /// The characters, to change in place: first copied when shared.
  std::string& edit() {
    if (body_->holders != 1) [[unlikely]] take_own(body_->text);
    return body_->text;
  }
  /// A string to write anew (assign, not append): when the characters are
  /// shared, an empty string of its own, the old characters not copied.
  std::string& replace() {
    if (body_->holders != 1) [[unlikely]] take_own({});
    return body_->text;
  }
  /// The text becomes `text` (which may lie in these characters).
  void assign(std::string_view text) {
    if (body_->holders == 1) [[likely]] body_->text.assign(text);
    else take_own(text);
  }
  void append(std::string_view text) { edit().append(text); }

 private:
  struct Body {
    std::size_t holders;  // the SharedTexts that hold it
    std::string text;
  };
  static Body* empty_body();
  // Out of line, so that the writes' and the copies' code stays small where
  // statements are carried out: the characters of `other` are shared, or
  // characters of its own become `text`.
  [[gnu::noinline]] void share(const SharedText& other);
  [[gnu::noinline]] void take_own(std::string_view text);
  Body* body_;  // never null
};

}  // namespace vx
