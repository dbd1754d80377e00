// Sealing the runtime module file: the maker's line and the code start slot.
#include "runtime/module_seal.h"

#include <stdexcept>

namespace vx {

// An already sealed image seals to the same bytes: its trailer is cut before being appended again,
// and the slot is overwritten.
std::string seal_module(std::string image) {
  if (image.ends_with(kMakerTrailer)) image.resize(image.size() - kMakerTrailer.size());
  const std::size_t magic = image.find(kCodeStartMagic);
  if (magic == std::string::npos)
    throw std::runtime_error("the code start slot is missing from the module");
  if (image.find(kCodeStartMagic, magic + 1) != std::string::npos)
    throw std::runtime_error("the code start magic occurs more than once in the module");
  const std::size_t slot = magic + kCodeStartMagic.size();
  if (image.size() - slot < sizeof(CodeStartSlot::position))
    throw std::runtime_error("the code start slot is cut short");

  image.append(kMakerTrailer);
  // Taken after the append and counted from 1: a sealed length of 1000 stores 1001, the first byte
  // behind the trailer.
  std::uint64_t position = image.size() + 1;
  // Low byte first, whatever the host's order: 1001 becomes E9 03, then zeros.
  for (std::size_t i = 0; i < sizeof(CodeStartSlot::position); ++i) {
    image[slot + i] = static_cast<char>(position & 0xFF);
    position >>= 8;
  }
  return image;
}

}  // namespace vx
