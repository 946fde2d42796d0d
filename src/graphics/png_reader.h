#pragma once
// PNG files of every colour type and depth into the engine's 24-bit layout, through libpng.

#include "platform/picture_decoder.h"

#include <cstdint>
#include <span>
#include <string>

namespace torvane::graphics {

// Grey, paletted and 16-bit files become 8-bit blue, green, red (a 16-bit sample keeps its
// high byte); an alpha channel or a tRNS chunk gives the picture its opacity, the transparent
// colour of a grey or RGB file compared at the file's own depth. Gamma and colour-profile
// chunks are not applied. False with `error` set for a damaged file or a size beyond
// `maxDimension`.
bool decodePng(std::span<const uint8_t> bytes, int maxDimension, platform::DecodedPicture& picture,
               std::string& error);

}  // namespace torvane::graphics
