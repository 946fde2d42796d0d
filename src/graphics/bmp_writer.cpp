/*
 * Turns a 24-bit Surface into the bytes of a BMP file and writes them to disk. bmpBytes starts
 * from a zeroed buffer, so just the non-zero header fields are set, then copies the rows
 * unchanged. write_bmp takes an empty result as a refusal and otherwise returns the file writer's
 * text.
 */
#include "graphics/bmp_writer.h"

#include "base/file_bytes.h"

#include <cstring>

namespace torvane::graphics {

namespace {

constexpr uint32_t kHeaderBytes = 54;

void put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t headerField32(const Surface& surface, size_t at) {
  const auto& header = surface.info_header;
  // The top byte is widened before its shift, so a value of 128 or more never reaches the sign bit
  // of an int.
  return static_cast<uint32_t>(header[at] | header[at + 1] << 8 | header[at + 2] << 16) |
         static_cast<uint32_t>(header[at + 3]) << 24;
}

}  // namespace

std::vector<uint8_t> bmpBytes(const Surface& surface) {
  // Paletted and 32-bit images are never written: every picture the engine writes is 24-bit.
  if (!surface.hasImage() || surface.bitsPerPixel != 24 || surface.width <= 0 || surface.height <= 0) return {};
  const size_t imageBytes = static_cast<size_t>(Surface::strideFor(surface.width, 24)) * surface.height;
  // A buffer shorter than the padded rows is refused, because the memcpy below would read past its
  // end.
  if (surface.pixels.size() < imageBytes) return {};
  std::vector<uint8_t> file(kHeaderBytes + imageBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  put32(file, 2, static_cast<uint32_t>(kHeaderBytes + imageBytes));
  put32(file, 10, kHeaderBytes);
  put32(file, 14, 40);
  put32(file, 18, static_cast<uint32_t>(surface.width));
  put32(file, 22, static_cast<uint32_t>(surface.height));
  put16(file, 26, 1);
  put16(file, 28, 24);
  // Info header offsets 24 and 28 move by the 14-byte file header: 14 + 24 = 38.
  put32(file, 38, headerField32(surface, 24));
  put32(file, 42, headerField32(surface, 28));
  std::memcpy(file.data() + kHeaderBytes, surface.pixels.data(), imageBytes);
  return file;
}

std::string write_bmp(const Surface& surface, const std::filesystem::path& path) {
  std::vector<uint8_t> file = bmpBytes(surface);
  if (file.empty()) return "cannot write " + path.string() + ": there is no 24-bit picture to write";
  return base::writeFileBytes(path, file);
}

}  // namespace torvane::graphics
