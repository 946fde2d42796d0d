// Pointer files from games: any bytes are decoded or refused, never read out of bounds.

#include "host/cursor_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  torvane::host::CursorDecodeResult result = torvane::host::decodeCursorFile({data, size});
  const torvane::host::CursorImage& image = result.image;
  if (result.failure.empty() &&
      (image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4 || image.hotX < 0 ||
       image.hotX >= image.width || image.hotY < 0 || image.hotY >= image.height))
    std::abort();
  return 0;
}
