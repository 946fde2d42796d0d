// An image-decoder plug-in for the tests: reads "TDI1", a 16-bit width and height (little
// endian) and RGB pixels top row first, and hands back a BMP information header and bottom-up
// BGR rows in blocks the host frees.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int GetPicture(const char* fileName, long, unsigned int, void** information, void** bits, void*, long) {
  FILE* file = std::fopen(fileName, "rb");
  if (!file) return 1;
  std::vector<uint8_t> bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  if (bytes.size() < 8 || std::memcmp(bytes.data(), "TDI1", 4) != 0) return 1;
  int width = bytes[4] | bytes[5] << 8, height = bytes[6] | bytes[7] << 8;
  if (bytes.size() < 8 + static_cast<size_t>(width) * height * 3) return 1;
  int stride = (width * 3 + 3) / 4 * 4;

  auto* header = static_cast<uint8_t*>(std::calloc(40, 1));
  auto put32 = [&](int at, uint32_t value) { std::memcpy(header + at, &value, 4); };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  header[12] = 1;
  header[14] = 24;
  put32(20, static_cast<uint32_t>(stride * height));
  auto* rows = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * height, 1));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* rgb = bytes.data() + 8 + (static_cast<size_t>(y) * width + x) * 3;
      uint8_t* bgr = rows + static_cast<size_t>(height - 1 - y) * stride + x * 3;
      bgr[0] = rgb[2];
      bgr[1] = rgb[1];
      bgr[2] = rgb[0];
    }
  *information = header;
  *bits = rows;
  return 0;
}
