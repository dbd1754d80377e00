// Sealing the runtime module file: the maker's line and the code start slot.
#include "core/module_seal.h"

#include <algorithm>
#include <stdexcept>

namespace vx {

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
  std::uint64_t position = image.size() + 1;
  for (std::size_t i = 0; i < sizeof(CodeStartSlot::position); ++i) {
    image[slot + i] = static_cast<char>(position & 0xFF);
    position >>= 8;
  }
  return image;
}

void SealCheck::feed(std::string_view bytes) {
  constexpr std::size_t kSlotBytes = sizeof(CodeStartSlot);
  window_.append(bytes);
  size_ += bytes.size();
  for (;;) {
    const std::size_t at = window_.find(kCodeStartMagic, search_from_);
    if (at == std::string::npos) {
      // A magic cut by the window's end may still be completed.
      if (window_.size() >= kCodeStartMagic.size())
        search_from_ = std::max(search_from_, window_.size() - kCodeStartMagic.size() + 1);
      break;
    }
    search_from_ = at;
    if (window_.size() - at < kSlotBytes) break;  // its slot comes with the next piece
    if (++magics_ == 1) {
      unsigned char slot[8];
      for (std::size_t i = 0; i < sizeof(slot); ++i)
        slot[i] = static_cast<unsigned char>(window_[at + kCodeStartMagic.size() + i]);
      position_ = slot_position(slot);
    }
    search_from_ = at + 1;
  }
  // Kept: enough for the maker's line and for a magic with its slot.
  const std::size_t keep = std::max(kMakerTrailer.size(), kSlotBytes);
  if (window_.size() > 2 * keep) {
    const std::size_t drop = window_.size() - keep;
    window_.erase(0, drop);
    search_from_ = search_from_ > drop ? search_from_ - drop : 0;
  }
}

bool SealCheck::sealed() const {
  return magics_ == 1 && position_ == size_ + 1 && window_.ends_with(kMakerTrailer);
}

}  // namespace vx
