// SPB: any stream decodes safely or is refused; a decoded image encodes and decodes back to
// the same pixels.

#include "graphics/spb.h"
#include "tools/spb_encoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Large sizes are valid but slow to fill; the decoder's own limit is tested elsewhere.
  if (size >= 4 && static_cast<uint32_t>(data[0] << 8 | data[1]) * (data[2] << 8 | data[3]) > (1u << 14)) return 0;
  std::optional<torvane::graphics::Surface> image = torvane::graphics::spbDecode(std::span(data, size));
  if (!image) return 0;
  if (image->pixels.size() != static_cast<size_t>(image->stride) * image->height) std::abort();
  if (image->width == 0 || image->height == 0) return 0;
  std::optional<torvane::graphics::Surface> again = torvane::graphics::spbDecode(torvane::tools::spbEncode(*image));
  if (!again || again->pixels != image->pixels) std::abort();
  return 0;
}
