#pragma once
// One image in the layout plug-ins and save screenshots see: rows bottom-up, each row padded to
// a multiple of 4 bytes; engine-created surfaces are 24-bit BGR.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace torvane::graphics {

struct Surface {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  int stride = 0;  // bytes per row, a multiple of 4
  std::vector<uint8_t> pixels;

  static int strideFor(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }
  // A black 24-bit surface.
  static Surface create24(int width, int height) {
    Surface surface;
    surface.width = width;
    surface.height = height;
    surface.stride = strideFor(width, 24);
    surface.pixels.assign(static_cast<size_t>(surface.stride) * height, 0);
    return surface;
  }
  // Row y counted from the top of the image, as script coordinates are.
  uint8_t* rowFromTop(int y) { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
  const uint8_t* rowFromTop(int y) const { return pixels.data() + static_cast<size_t>(height - 1 - y) * stride; }
};

}  // namespace torvane::graphics
