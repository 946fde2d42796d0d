#pragma once
// SPB: the lossless image coding of archive entries of type 1 and ".spb" files, decoded straight
// into a 24-bit Surface.

#include "graphics/surface.h"

#include <cstdint>
#include <optional>
#include <span>

namespace torvane::graphics {

// Larger images are refused rather than allocated: sizes beyond this come from damaged headers.
inline constexpr uint64_t kMaxSpbPixels = uint64_t{1} << 26;

// Nothing when the input ends inside the width and height or the image is too large. A stream
// that ends early is decoded as the format says: every further bit reads as 1.
std::optional<Surface> spbDecode(std::span<const uint8_t> input);

}  // namespace torvane::graphics
