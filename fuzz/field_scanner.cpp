// Fuzz target: both forms of the field scanner, as copies and as views,
// against a model that takes one character per step, as the scanner's rule
// is written. The position and the delimiter come from the input, the rest
// of it is the text.
//
// Input: two bytes of start position (least significant first, taken as
// -300 to 699), one delimiter byte, then the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/field_scanner.h"
#include "fuzz/fuzz_host.h"

namespace {

constexpr const char* kTarget = "field_scanner";
constexpr int kLimit = 255;

struct ModelScan {
  std::string field;
  int position;
  bool failed;
};

// The rule step by step: take the character at the position (none before or
// behind the text), append it, move on; the limited form gives up once the
// position reaches 255. `limited` false: no limit, and the scan fails when no
// delimiter follows (the text is finite, so the model stops behind it).
ModelScan model_scan(std::string_view text, int position, char delimiter, bool limited) {
  std::string field;
  const int start = position;
  const int end = static_cast<int>(text.size());
  for (;;) {
    const bool has_char = position >= 1 && position <= end;
    const char c = has_char ? text[static_cast<std::size_t>(position - 1)] : '\0';
    if (has_char) field += c;
    ++position;
    if (limited && position >= kLimit) return {std::string(), position, true};
    if (has_char && c == delimiter) {
      field.pop_back();
      return {field, position, false};
    }
    if (!limited && position > end) return {std::string(), start, true};
  }
}

std::string describe(const char* form, int start, char delimiter) {
  return std::string(form) + " scan from " + std::to_string(start) + " for byte " +
         std::to_string(static_cast<unsigned char>(delimiter));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int raw = data[0] | (data[1] << 8);
  const int start = raw % 1000 - 300;
  const char delimiter = static_cast<char>(data[2]);
  const std::string_view text = vx::fuzz::as_text(data + 3, size - 3);

  // The limited form, as a copy and as a view.
  const ModelScan limited = model_scan(text, start, delimiter, true);
  for (bool view : {false, true}) {
    int position = start;
    bool failed = false;
    const std::string field = view ? std::string(vx::scan_field_limited_view(text, position, delimiter, failed))
                                   : vx::scan_field_limited(text, position, delimiter, failed);
    if (failed != limited.failed || position != limited.position || (!failed && field != limited.field))
      vx::fuzz::oracle_failed(kTarget, describe("limited", start, delimiter) + " differs from the rule");
  }
  // The open-ended form, as a copy and as a view.
  const ModelScan open = model_scan(text, start, delimiter, false);
  for (bool view : {false, true}) {
    int position = start;
    try {
      const std::string field = view ? std::string(vx::scan_field_view(text, position, delimiter))
                                     : vx::scan_field(text, position, delimiter);
      if (open.failed || position != open.position || field != open.field)
        vx::fuzz::oracle_failed(kTarget, describe("open-ended", start, delimiter) + " differs from the rule");
    } catch (const vx::Failure&) {
      if (!open.failed || position != start)
        vx::fuzz::oracle_failed(kTarget, describe("open-ended", start, delimiter) +
                                             " failed where the rule finds a field");
    }
  }
  return 0;
}
