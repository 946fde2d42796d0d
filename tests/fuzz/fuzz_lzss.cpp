// LZSS: any stream decodes within its bounds; the output cap holds; and data encoded by the
// authoring encoder decodes back to itself.

#include "archive/lzss.h"
#include "tools/lzss_encoder.h"

#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  std::vector<uint8_t> whole = torvane::archive::lzssDecode(input, std::numeric_limits<uint32_t>::max());
  if (whole.size() > size * 8 / 13 * 17 + 17) std::abort();
  uint32_t cap = size > 0 ? data[0] * 7u : 0;
  std::vector<uint8_t> capped = torvane::archive::lzssDecode(input, cap);
  if (capped.size() > cap || !std::equal(capped.begin(), capped.end(), whole.begin())) std::abort();
  std::vector<uint8_t> stream = torvane::tools::lzssEncode(input);
  if (torvane::archive::lzssDecode(stream, static_cast<uint32_t>(size)) != std::vector<uint8_t>(data, data + size))
    std::abort();
  return 0;
}
