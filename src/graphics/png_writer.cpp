/*
 * Turns a 24-bit surface into a complete PNG file in memory and, if asked, writes it to disk. The
 * pixels are first unpacked into filtered RGB rows, then compressed as one zlib stream, and
 * finally wrapped in the header, data and end chunks. Failures come back as text, not as
 * exceptions.
 */
#include "graphics/png_writer.h"

#include "base/file_bytes.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace torvane::graphics {
namespace {

// PNG integers have their highest byte first: 640 is appended as 00 00 02 80.
void appendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the data alone, but the checksum covers the type and the data. The type's
// position is therefore noted after the length has been appended.
void appendChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  appendBigEndian(out, static_cast<uint32_t>(data.size()));
  size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
  appendBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::optional<std::vector<uint8_t>> encodePng(const Surface& surface, std::string& failure) {
  if (surface.bitsPerPixel != 24 || surface.width <= 0 || surface.height <= 0) {
    failure = "not a 24-bit image";
    return std::nullopt;
  }
  // Filter byte 0 then RGB, top row first.
  std::vector<uint8_t> raw;
  // Rows are packed without the surface's padding: a 2 × 2 image takes (2 × 3 + 1) × 2 = 14 bytes.
  raw.reserve((static_cast<size_t>(surface.width) * 3 + 1) * surface.height);
  for (int y = 0; y < surface.height; ++y) {
    const uint8_t* row = surface.rowFromTop(y);
    raw.push_back(0);
    for (int x = 0; x < surface.width; ++x) {
      // The surface stores blue first, so the bytes are taken in reverse order.
      raw.push_back(row[x * 3 + 2]);
      raw.push_back(row[x * 3 + 1]);
      raw.push_back(row[x * 3]);
    }
  }
  uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> compressed(compressedSize);
  if (compress2(compressed.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
    failure = "cannot compress the image";
    return std::nullopt;
  }
  // The buffer was sized for the worst case; compress2 has since replaced compressedSize with the
  // length really used.
  compressed.resize(compressedSize);

  std::vector<uint8_t> header;
  appendBigEndian(header, static_cast<uint32_t>(surface.width));
  appendBigEndian(header, static_cast<uint32_t>(surface.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  appendChunk(file, "IHDR", header);
  appendChunk(file, "IDAT", compressed);
  appendChunk(file, "IEND", {});
  return file;
}

std::string writePng(const Surface& surface, const std::filesystem::path& path) {
  std::string failure;
  std::optional<std::vector<uint8_t>> file = encodePng(surface, failure);
  // An image that cannot be encoded returns here, before the path is touched.
  if (!file) return failure;
  return base::writeFileBytes(path, *file);
}

}  // namespace torvane::graphics
