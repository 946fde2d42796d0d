#pragma once
// The one BMP writer: 24-bit images, as the image utilities, screenshots and saves write them.

#include "graphics/surface.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace torvane::graphics {

// The whole file: 54 header bytes, then the Surface's rows as stored (bottom-up, padded to 4).
// Empty for a Surface that is not a 24-bit image.
std::vector<uint8_t> bmpBytes(const Surface& surface);

// Writes the file through a temporary file in the same folder renamed over any old one, so a
// failed write never leaves half a picture. Gives an error text, empty on success.
std::string write_bmp(const Surface& surface, const std::filesystem::path& path);

}  // namespace torvane::graphics
