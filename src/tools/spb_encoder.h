#pragma once
// The authoring side of SPB images (the interpreter only decodes).

#include "graphics/surface.h"

#include <cstdint>
#include <vector>

namespace torvane::tools {

// The SPB stream of a 24-bit surface of 1 × 1 to 65535 × 65535 pixels; throws
// std::invalid_argument for any other surface.
std::vector<uint8_t> spbEncode(const graphics::Surface& surface);

}  // namespace torvane::tools
