// The shared text's empty body, held for as long as the program runs, so
// that no empty text is ever the body's only holder and none writes it.
#include "core/shared_text.h"

namespace vx {

const std::shared_ptr<std::string>& SharedText::empty_body() {
  static const std::shared_ptr<std::string> body = std::make_shared<std::string>();
  return body;
}

void SharedText::share(const SharedText& other) { body_ = other.body_; }

void SharedText::take_own(std::string_view text) { body_ = std::make_shared<std::string>(text); }

}  // namespace vx
