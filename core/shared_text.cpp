// The shared text's copies and its empty body.
#include "core/shared_text.h"

namespace vx {

// Held by itself as well, for as long as the program runs: no empty text is
// ever its only holder, so none writes it or frees it.
SharedText::Body* SharedText::empty_body() {
  static Body* const body = new Body{1, {}};
  return body;
}

void SharedText::share(const SharedText& other) {
  Body* const old = body_;
  body_ = other.body_;
  ++body_->holders;
  if (--old->holders == 0) delete old;
}

// `text` may lie in the old characters, which another holder keeps while
// they are copied.
void SharedText::take_own(std::string_view text) {
  Body* const own = new Body{1, std::string(text)};
  if (--body_->holders == 0) delete body_;
  body_ = own;
}

}  // namespace vx
