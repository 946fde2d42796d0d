#pragma once
// Small cursor, icon and bitmap files built byte by byte, for the pointer tests.

#include <cstdint>
#include <string>
#include <vector>

namespace torvane::testing {

struct DibImage {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  std::vector<uint32_t> palette;     // 0x00RRGGBB entries, for depths up to 8
  std::vector<uint8_t> colourRows;   // bottom row first, each padded to 4 bytes
  std::vector<uint8_t> maskRows;     // icon images only: 1 bit a pixel, bottom row first, padded
};

// A cursor (type 2) or icon (type 1) file holding the images, hot spots taken from the pairs.
std::string iconFile(int type, const std::vector<DibImage>& images, const std::vector<std::pair<int, int>>& hotSpots);
// A BMP file; a negative height stores the rows top row first.
std::string bitmapFile(const DibImage& image, bool topDown = false);

}  // namespace torvane::testing
