// BMP reader: any bytes are refused or give a consistent image, which then draws and converts
// within its bounds.

#include "graphics/draw.h"
#include "graphics/surface.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane::graphics;
  Surface image;
  std::string reason = load_bmp_memory(image, {data, size});
  if (!reason.empty()) {
    if (image.hasImage()) std::abort();
    return 0;
  }
  if (image.pixels.size() != static_cast<size_t>(image.stride) * image.height ||
      image.palette.size() != static_cast<size_t>(image.palette_size) * 4 || image.image_size != image.pixels.size())
    std::abort();
  Surface screen = Surface::create24(64, 48);
  uint8_t bgr[3];
  pixelColour(image, image.width - 1, 0, bgr);
  pixelColour(image, 0, image.height - 1, bgr);
  // The last bytes of the input choose how the image is drawn.
  image.trans_mode = data[size - 1] % 5;
  image.alpha = data[size - 1] & 0x80 ? data[size / 2] : -1;
  image.cell_count = 1 + data[size / 3] % 3;
  image.cell = data[size / 4] % 4;
  draw_sprite(image, screen, std::nullopt, static_cast<int8_t>(data[size - 2]), static_cast<int8_t>(data[size / 5]));
  draw_rotated(image, screen, 32, 24, 50 + data[size / 6], 100, data[size / 7] * 3);
  copyToTruecolour(image, 0, 0, 64, 48, screen, 0, 0);
  return 0;
}
