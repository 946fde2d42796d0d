#pragma once

#include "graphics/surface.h"

#include <filesystem>
#include <string>

namespace torvane::graphics {

// Writes a 24-bit surface as an RGB PNG; gives an error text, empty on success.
std::string writePng(const Surface& surface, const std::filesystem::path& path);

}  // namespace torvane::graphics
