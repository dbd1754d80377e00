// The seal of the runtime module file: the maker's line at its end and the
// code start slot, which holds the sealed file's own length plus one, the
// byte position where the linker puts the first byte of the code section.
//
// The slot is a constant of the module (16 magic bytes, then the position as
// 8 bytes, least significant first). The build links the module, then seals
// the linked file in place: nothing at run time searches for the code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

/// The bytes in front of the slot's position; they occur exactly once in a
/// module file. Keep them out of every other text of the module: the module
/// uses them only to initialise the slot and must not link seal_module.
inline constexpr std::string_view kCodeStartMagic = "VX.CODE.START.AT";

/// The code start slot as it lies in the module's read-only data.
struct CodeStartSlot {
  char magic[16];
  unsigned char position[8];  // least significant byte first; 0 until sealed
};
static_assert(sizeof(CodeStartSlot) == 24, "the slot is 24 bytes without padding");

/// The text line naming the maker, between two CR LF pairs, at the very end
/// of the sealed module file.
inline constexpr std::string_view kMakerTrailer =
    "\r\nVorlix PL runtime module 1.0, by the Vorlix PL developers\r\n";

/// The slot's position bytes as a number.
constexpr std::uint64_t slot_position(const unsigned char (&bytes)[8]) {
  std::uint64_t position = 0;
  for (int i = 7; i >= 0; --i) position = position << 8 | bytes[i];
  return position;
}

/// Whether a file is a sealed runtime module: fed the file's bytes in order,
/// in pieces of any size, it tells at the end whether they carry the seal:
/// the maker's line at the very end, and the code start magic exactly once,
/// with the file's own length plus one in the slot behind it. A file that
/// only resembles a module (a copy cut short or grown, a module's bytes
/// inside another file) carries none.
class SealCheck {
 public:
  void feed(std::string_view bytes);
  bool sealed() const;

 private:
  std::string window_;          // the last bytes fed (a few dozen at most)
  std::size_t search_from_ = 0;  // in window_: where a magic not yet seen may start
  std::uint64_t size_ = 0;      // bytes fed
  int magics_ = 0;              // magics seen, each with its slot whole
  std::uint64_t position_ = 0;  // the slot's position behind the first
};

/// The sealed module: `image` (the linked file, or a file sealed before, whose
/// maker's line is then replaced, so sealing twice gives the same bytes) with
/// the maker's line appended and the slot's position set to the sealed
/// length plus one. Throws std::runtime_error when the magic bytes do not
/// occur exactly once, with room for the position behind them.
std::string seal_module(std::string image);

}  // namespace vx
