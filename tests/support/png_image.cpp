/*
 * Decodes a PNG file into plain RGB bytes with zlib, so that a test can look up single pixels.
 * readPng walks the chunks, takes size and colour type from IHDR and joins the IDAT data;
 * inflateAll unpacks the joined stream, unfilter restores the rows, and an alpha byte is dropped
 * in the final copy. The steps depend on that order, because the inflated size can only be worked
 * out once the header is known. Bad data is thrown as std::runtime_error, while a pixel outside
 * the image gives std::out_of_range.
 */
#include "support/png_image.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace torvane::testing {

namespace {

uint32_t bigEndian32(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("PNG cut short");
  // The cast to uint8_t comes first because char may be signed: 0x89 would otherwise widen to
  // 0xFFFFFF89 and spoil the higher bytes.
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
}

// `expected` must be the exact inflated size, filter bytes included; a stream that gives fewer or
// more bytes is refused.
std::vector<uint8_t> inflateAll(const std::string& compressed, size_t expected) {
  std::vector<uint8_t> out(expected);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  // The whole input and the full output buffer are there, so one Z_FINISH call is enough.
  // inflateEnd runs before the result is checked so that zlib's state is also released when the
  // check throws.
  int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  if (result != Z_STREAM_END || stream.total_out != expected) throw std::runtime_error("PNG data does not inflate");
  return out;
}

int paeth(int left, int up, int upLeft) {
  int estimate = left + up - upLeft;
  int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up), toUpLeft = std::abs(estimate - upLeft);
  // Ties go to left, then up, then upLeft, as the format demands. For left 10, up 20 and upLeft 12
  // the estimate is 18, the distances are 8, 2 and 6, and up wins.
  if (toLeft <= toUp && toLeft <= toUpLeft) return left;
  return toUp <= toUpLeft ? up : upLeft;
}

// Undoes the row filters in place; gives the bytes of every row without the filter byte.
std::vector<uint8_t> unfilter(const std::vector<uint8_t>& raw, int width, int height, int pixelBytes) {
  const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
  std::vector<uint8_t> rows(rowBytes * height);
  for (int y = 0; y < height; ++y) {
    // A raw row is one byte longer than an output row because in[0] holds its filter. With 4 RGB
    // pixels rowBytes is 12, so row 2 starts at byte 26.
    const uint8_t* in = raw.data() + y * (rowBytes + 1);
    uint8_t* out = rows.data() + y * rowBytes;
    const uint8_t* previous = y > 0 ? out - rowBytes : nullptr;
    for (size_t i = 0; i < rowBytes; ++i) {
      // The neighbours come from `out`, which is already restored, not from the filtered input.
      // Left means the same channel one pixel back; neighbours beyond the left or top edge count
      // as 0.
      int left = i >= static_cast<size_t>(pixelBytes) ? out[i - pixelBytes] : 0;
      int up = previous ? previous[i] : 0;
      int upLeft = previous && i >= static_cast<size_t>(pixelBytes) ? previous[i - pixelBytes] : 0;
      int predictor = 0;
      switch (in[0]) {
        case 0: predictor = 0; break;
        case 1: predictor = left; break;
        case 2: predictor = up; break;
        case 3: predictor = (left + up) / 2; break;
        case 4: predictor = paeth(left, up, upLeft); break;
        default: throw std::runtime_error("unknown PNG filter");
      }
      // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
      out[i] = static_cast<uint8_t>(in[1 + i] + predictor);
    }
  }
  return rows;
}

}  // namespace

std::string describe(const Rgb& colour) {
  return "(" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " + std::to_string(colour.blue) +
         ")";
}

Rgb PngImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("pixel outside the PNG");
  const uint8_t* pixel = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  return {pixel[0], pixel[1], pixel[2]};
}

int PngImage::channel(int x, int y, int index) const {
  Rgb colour = at(x, y);
  // An index other than 0 or 1 gives blue.
  return index == 0 ? colour.red : index == 1 ? colour.green : colour.blue;
}

PngImage readPng(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("no PNG at " + path.string());
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) throw std::runtime_error("not a PNG");
  PngImage image;
  int pixelBytes = 0;
  std::string compressed;
  for (size_t at = 8; at < bytes.size();) {
    uint32_t length = bigEndian32(bytes, at);
    if (at + 12 + length > bytes.size()) throw std::runtime_error("PNG chunk cut short");
    std::string type = bytes.substr(at + 4, 4);
    if (type == "IHDR") {
      // The chunk data starts 8 bytes in, after the length and the type: width at +8, height at
      // +12, depth at +16, colour type at +17 and interlace at +20.
      image.width = static_cast<int>(bigEndian32(bytes, at + 8));
      image.height = static_cast<int>(bigEndian32(bytes, at + 12));
      int depth = static_cast<uint8_t>(bytes[at + 16]), colourType = static_cast<uint8_t>(bytes[at + 17]);
      int interlace = static_cast<uint8_t>(bytes[at + 20]);
      if (depth != 8 || (colourType != 2 && colourType != 6) || interlace != 0)
        throw std::runtime_error("only 8-bit RGB or RGBA PNG without interlace");
      pixelBytes = colourType == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks at any byte, so the parts are joined
      // before inflating.
      compressed += bytes.substr(at + 8, length);
    }
    // The 12 bytes are the length, the type and the checksum around the data. A 13-byte IHDR at 8
    // puts the next chunk at 33.
    at += 12 + length;
  }
  // pixelBytes is still 0 when no IHDR was met.
  if (pixelBytes == 0 || image.width <= 0 || image.height <= 0) throw std::runtime_error("PNG without a header");
  // One filter byte is added per row: 4 × 3 RGB pixels give (12 + 1) * 3 = 39 bytes.
  size_t rawSize = (static_cast<size_t>(image.width) * pixelBytes + 1) * image.height;
  std::vector<uint8_t> rows = unfilter(inflateAll(compressed, rawSize), image.width, image.height, pixelBytes);
  image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t pixel = 0; pixel < static_cast<size_t>(image.width) * image.height; ++pixel)
    for (int channel = 0; channel < 3; ++channel) image.rgb[pixel * 3 + channel] = rows[pixel * pixelBytes + channel];
  return image;
}

}  // namespace torvane::testing
