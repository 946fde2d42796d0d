#pragma once
// Plain 24-bit BMP files for the archive tool: which BMPs can become SPB entries, and what an
// extracted SPB entry is written as.

#include "graphics/surface.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace torvane::tools {

// The pixels of an uncompressed 24-bit BMP (bottom-up or top-down); nothing for any other file.
std::optional<graphics::Surface> readBmp24(std::span<const uint8_t> file);
// A 24-bit BMP file of the surface: 54-byte header, bottom-up rows.
std::vector<uint8_t> writeBmp24(const graphics::Surface& surface);

}  // namespace torvane::tools
