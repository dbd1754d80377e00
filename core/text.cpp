// The command tail and the text helpers.
#include "core/text.h"

namespace vx {

namespace {

// The arguments joined by single blanks, leading blanks removed, cut at the
// first CR or NUL: the command tail before its letters are raised.
std::string joined_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  tail = std::string(trim_leading_blanks(tail));
  std::size_t cut = tail.find_first_of(std::string_view("\r\0", 2));
  if (cut != std::string::npos) tail.resize(cut);
  return tail;
}

}  // namespace

std::string command_tail(int argc, char** argv) { return to_upper_ascii(joined_tail(argc, argv)); }

std::string typed_tail(int argc, char** argv) {
  return std::string(trim_blanks(joined_tail(argc, argv)));
}

std::string file_name_from_tail(std::string_view tail, std::string_view if_blank) {
  std::string name = to_lower_ascii(trim_blanks(tail));
  return name.empty() ? std::string(if_blank) : name;
}

std::string to_upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace vx
