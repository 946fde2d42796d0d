/*
 * Converts between 24-bit BMP files and surfaces. The reader checks the header, then copies the
 * rows into the surface's bottom-up order; the writer emits a fixed header and the surface's
 * pixels unchanged, padding included.
 */
#include "tools/bmp_file.h"

#include "base/byte_reader.h"

#include <cstring>

namespace torvane::tools {
namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;

void putLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::optional<graphics::Surface> readBmp24(std::span<const uint8_t> file) {
  base::ByteReader reader(file);
  if (reader.u8() != 'B' || reader.u8() != 'M') return std::nullopt;
  reader.seek(10);
  uint32_t pixelOffset = reader.u32le();
  uint32_t infoSize = reader.u32le();
  int32_t width = reader.i32le();
  int32_t height = reader.i32le();
  reader.skip(2);  // planes
  int bitsPerPixel = reader.u16le();
  uint32_t compression = reader.u32le();
  // One overrun check after the last field covers all the header reads. The lower bound on height
  // also keeps its negation below from overflowing.
  if (reader.overrun() || infoSize < 40 || bitsPerPixel != 24 || compression != 0 || width <= 0 || width > 0xFFFF ||
      height == 0 || height < -0xFFFF || height > 0xFFFF)
    return std::nullopt;
  bool topDown = height < 0;
  graphics::Surface surface = graphics::Surface::create24(width, topDown ? -height : height);
  reader.seek(pixelOffset);
  // Takes file rows to be exactly one stride long, which holds only while Surface pads rows to
  // four bytes as BMP does.
  std::span<const uint8_t> rows = reader.bytes(surface.pixels.size());
  if (reader.overrun()) return std::nullopt;
  for (int y = 0; y < surface.height; ++y) {
    // In a top-down file of height 3, surface row 0 (the bottom one) comes from stored row 2.
    int storedRow = topDown ? surface.height - 1 - y : y;  // rows of `pixels` are bottom-up
    std::memcpy(surface.pixels.data() + static_cast<size_t>(y) * surface.stride,
                rows.data() + static_cast<size_t>(storedRow) * surface.stride, static_cast<size_t>(surface.stride));
  }
  return surface;
}

std::vector<uint8_t> writeBmp24(const graphics::Surface& surface) {
  std::vector<uint8_t> bytes{'B', 'M'};
  uint32_t imageBytes = static_cast<uint32_t>(surface.pixels.size());
  putLittleEndian(bytes, kHeaderBytes + imageBytes, 4);
  putLittleEndian(bytes, 0, 4);
  putLittleEndian(bytes, kHeaderBytes, 4);
  putLittleEndian(bytes, 40, 4);
  putLittleEndian(bytes, static_cast<uint32_t>(surface.width), 4);
  putLittleEndian(bytes, static_cast<uint32_t>(surface.height), 4);
  putLittleEndian(bytes, 1, 2);
  putLittleEndian(bytes, 24, 2);
  putLittleEndian(bytes, 0, 4);
  putLittleEndian(bytes, imageBytes, 4);
  // The fields so far fill 38 bytes; this adds 16 zero bytes to reach the 54 announced as the
  // pixel offset.
  bytes.resize(kHeaderBytes, 0);  // resolution and palette counts
  bytes.insert(bytes.end(), surface.pixels.begin(), surface.pixels.end());
  return bytes;
}

}  // namespace torvane::tools
