#pragma once
// Pictures in the formats of the system's picture library (GIF, WebP, TGA, TIFF, ...), decoded
// from memory into the engine's layout. PNG and JPEG have decoders of their own in graphics/.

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
  // picture carries no transparency.
  std::vector<uint8_t> alpha;
  // What was wrong with a damaged file that decoded as far as it goes; empty for a sound one.
  std::string damage;
};

// Whether the picture library knows the bytes by their signature. TGA has none.
bool libraryKnowsSignature(std::span<const uint8_t> bytes);

// Decodes with the picture library: the format its signature names, or TGA when `asTga`.
// False with `error` set when the bytes are no picture the library can decode, or its size is
// beyond `maxDimension` in either direction.
bool decodeLibraryPicture(std::span<const uint8_t> bytes, bool asTga, int maxDimension, DecodedPicture& picture,
                          std::string& error);

}  // namespace torvane::platform
