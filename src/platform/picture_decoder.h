#pragma once
// Pictures other than BMP (JPEG, PNG, GIF, WebP, TGA, ...), decoded from memory by the system's
// picture library into the engine's layout.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvane::platform {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  // 24-bit blue, green, red, rows bottom-up and padded to 4 bytes.
  std::vector<uint8_t> pixels;
  // One opacity byte per pixel (255 opaque), rows bottom-up and unpadded; empty when the
  // picture has no alpha channel.
  std::vector<uint8_t> alpha;
};

// False with `error` set when the bytes are no picture the library can decode, or its size is
// beyond `maxDimension` in either direction.
bool decodePicture(std::span<const uint8_t> bytes, int maxDimension, DecodedPicture& picture, std::string& error);

}  // namespace torvane::platform
