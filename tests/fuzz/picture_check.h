#pragma once
// What every decoded picture must be, whatever bytes it came from.

#include "graphics/surface.h"
#include "platform/picture_decoder.h"

#include <cstdlib>

namespace torvane::fuzz {

inline void checkPicture(bool decoded, const platform::DecodedPicture& picture, int maxDimension) {
  if (!decoded) return;
  const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
  if (picture.width < 1 || picture.height < 1 || picture.width > maxDimension || picture.height > maxDimension ||
      picture.pixels.size() != static_cast<size_t>(graphics::Surface::strideFor(picture.width, 24)) * picture.height ||
      (!picture.alpha.empty() && picture.alpha.size() != pixels))
    std::abort();
  // Every byte is read, so one the decoder never wrote shows under the sanitizers.
  unsigned sum = 0;
  for (uint8_t byte : picture.pixels) sum += byte;
  for (uint8_t byte : picture.alpha) sum += byte;
  if (sum == 1u << 31) std::abort();
}

}  // namespace torvane::fuzz
