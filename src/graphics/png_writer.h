#pragma once

#include "graphics/surface.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane::graphics {

// A 24-bit surface as the bytes of an RGB PNG file; nothing with `failure` set when it cannot be.
std::optional<std::vector<uint8_t>> encodePng(const Surface& surface, std::string& failure);

// Writes a 24-bit surface as an RGB PNG; gives an error text, empty on success.
std::string writePng(const Surface& surface, const std::filesystem::path& path);

}  // namespace torvane::graphics
