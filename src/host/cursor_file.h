#pragma once
// Pointer images for `mousecursor`: cursor (.cur) and icon (.ico) files, whose images are
// bitmaps with a transparency mask, and plain BMP files. The file comes from the game, so every
// read is bounds-checked and a damaged file is refused with a reason.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvane::host {

struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;  // the pixel that points
  int hotY = 0;
  std::vector<uint8_t> rgba;  // top row first, 4 bytes a pixel, straight alpha
};

// Larger images are no pointers; icon files cannot hold more than 256 either.
inline constexpr int kMaxCursorSize = 256;

struct CursorDecodeResult {
  CursorImage image;
  std::string failure;  // empty when the image was decoded
};

CursorDecodeResult decodeCursorFile(std::span<const uint8_t> bytes);

}  // namespace torvane::host
