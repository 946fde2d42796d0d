/*
 * Builds whole BMP, PNG and JPEG files in memory and returns their bytes as strings. BMP files are
 * put together by hand from header, palette, gap and pixels, and the offsets are worked out once
 * those parts have their sizes. PNG files wrap zlib output in checksummed chunks, while JPEG files
 * come from libjpeg, whose settings have to be made in a fixed order. The integer helpers append
 * to the end of a string, low byte first for BMP and high byte first for PNG.
 */
#include "support/picture_files.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace torvane::testing {
namespace {

void put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
void putBig32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFF));
}

// The checksum covers the type and the data but not the length, so those two are joined before
// `crc32` runs. Exactly four characters of `type` are read.
void pngChunk(std::string& out, const char* type, const std::string& data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  putBig32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

std::string bmpFile(const BmpOptions& options) {
  const int bits = options.bitsPerPixel;
  // Only depths up to 8 bits have a palette by default: 2, 16 or 256 entries for 1, 4 and 8 bits,
  // none above.
  const int fullPalette = bits <= 8 ? 1 << bits : 0;
  const int declared = options.coloursUsed < 0 ? fullPalette : options.coloursUsed;
  // The count in the header and the entries in the file are kept apart, so a test can make a
  // palette shorter or longer than the header declares.
  const int written = options.paletteEntriesWritten < 0 ? declared : options.paletteEntriesWritten;
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 = 4
  // words, so 16 bytes for 15 used.
  const int stride = ((options.width * bits + 31) / 32) * 4;
  const bool core = options.headerSize == 12;

  std::string palette;
  for (int i = 0; i < written; ++i) {
    uint32_t colour = options.paletteColour(i);
    palette.push_back(static_cast<char>(colour & 0xFF));
    palette.push_back(static_cast<char>(colour >> 8 & 0xFF));
    palette.push_back(static_cast<char>(colour >> 16 & 0xFF));
    // Palette entries are three bytes with a core header and four with the longer ones.
    if (!core) palette.push_back(0);
  }
  // The rows start as zeros because the 1-bit and 4-bit cases below OR their pixels into shared
  // bytes. With `encodedPixels` set, this stays empty and the loop does not run.
  std::string pixels(options.encodedPixels.empty() ? static_cast<size_t>(stride) * options.height : 0, '\0');
  for (int y = 0; y < options.height && options.encodedPixels.empty(); ++y) {
    int storedRow = options.topDown ? y : options.height - 1 - y;
    char* row = pixels.data() + static_cast<size_t>(storedRow) * stride;
    for (int x = 0; x < options.width; ++x) {
      uint32_t value = options.pixel(x, y);
      switch (bits) {
        // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, shifted left by 6.
        case 1: row[x / 8] = static_cast<char>(row[x / 8] | (value & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] = static_cast<char>(row[x / 2] | (value & 0xF) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<char>(value); break;
        case 16: row[x * 2] = static_cast<char>(value); row[x * 2 + 1] = static_cast<char>(value >> 8); break;
        case 24:
        case 32:
          // Low byte first turns 0xRRGGBB into the blue, green, red order of the file.
          for (int byte = 0; byte < bits / 8; ++byte)
            row[x * (bits / 8) + byte] = static_cast<char>(value >> (8 * byte) & 0xFF);
          break;
      }
    }
  }

  std::string header;
  put32(header, options.headerSize);
  if (core) {
    put16(header, static_cast<uint32_t>(options.width));
    put16(header, static_cast<uint32_t>(options.height));
    put16(header, 1);
    put16(header, static_cast<uint32_t>(bits));
  } else {
    put32(header, static_cast<uint32_t>(options.width));
    // A negative height is how the format marks rows stored top first.
    put32(header, static_cast<uint32_t>(options.topDown ? -options.height : options.height));
    put16(header, 1);
    put16(header, static_cast<uint32_t>(bits));
    put32(header, options.compression);
    put32(header, static_cast<uint32_t>(pixels.size() + options.encodedPixels.size()));
    put32(header, 2835);
    put32(header, 2835);
    put32(header, options.coloursUsed < 0 ? 0u : static_cast<uint32_t>(options.coloursUsed));
    put32(header, 0);
    std::string masks;
    for (uint32_t mask : options.masks) put32(masks, mask);
    // The fields above fill 40 bytes, so in a longer header the masks start at offset 40 and zeros
    // fill the rest. After a 40-byte header they simply follow it, and `header.size()` then counts
    // them in the pixel offset.
    if (options.headerSize > 40) masks.resize(std::max<size_t>(masks.size(), options.headerSize - 40), '\0');
    header += masks;
    if (options.headerSize > 40) header.resize(options.headerSize, '\0');
  }
  pixels += options.encodedPixels;
  // 14 is the size of the file header: "BM" and three 32-bit fields. The default 4 by 3 picture of
  // 24 bits has its pixels at 14 + 40 = 54 and, with three rows of 12 bytes, a file size of 90.
  uint32_t pixelOffset = static_cast<uint32_t>(14 + header.size() + palette.size() + options.gapBeforePixels);
  std::string file = "BM";
  put32(file, static_cast<uint32_t>(pixelOffset + pixels.size()));
  put32(file, 0);
  put32(file, options.pixelOffsetZero ? 0 : pixelOffset);
  return file + header + palette + std::string(options.gapBeforePixels, '\x55') + pixels;
}

std::string pngFile(int width, int height, const std::vector<uint8_t>& rgba) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // Each PNG row begins with its filter type; 0 means the bytes follow unfiltered.
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
  }
  // `compressBound` gives the largest size the output can take. `compress2` then sets `size` to
  // what it used, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string compressed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 6);
  compressed.resize(size);
  std::string header;
  putBig32(header, static_cast<uint32_t>(width));
  putBig32(header, static_cast<uint32_t>(height));
  // The length is given because the literal holds zero bytes, at which a plain C string would end.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  std::string file = "\x89PNG\r\n\x1a\n";
  pngChunk(file, "IHDR", header);
  pngChunk(file, "IDAT", compressed);
  pngChunk(file, "IEND", "");
  return file;
}

std::string jpegFile(int width, int height, const std::vector<uint8_t>& rgb) {
  return jpegFile(JpegOptions{.width = width, .height = height}, rgb);
}

std::string jpegFile(const JpegOptions& options, const std::vector<uint8_t>& samples) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer and size 0, libjpeg allocates the memory itself and grows it as needed. It
  // sets both variables by the end of compression, and the memory is then the caller's to free.
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = static_cast<JDIMENSION>(options.width);
  compressor.image_height = static_cast<JDIMENSION>(options.height);
  // These three tables are indexed by `JpegSpace`, so their entries must stay in the order of that
  // enum.
  static constexpr J_COLOR_SPACE kInput[] = {JCS_RGB, JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, JCS_CMYK};
  static constexpr J_COLOR_SPACE kStored[] = {JCS_YCbCr, JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, JCS_YCCK};
  static constexpr int kComponents[] = {3, 1, 3, 4, 4};
  const auto space = static_cast<size_t>(options.space);
  compressor.input_components = kComponents[space];
  compressor.in_color_space = kInput[space];
  // The order matters from here: the defaults depend on the input colour space and choose a stored
  // one, which the next call replaces. That call also sets the Adobe marker flag and the sampling
  // factors, so changes to those come after it.
  jpeg_set_defaults(&compressor);
  jpeg_set_colorspace(&compressor, kStored[space]);
  if (!options.adobeMarker) compressor.write_Adobe_marker = FALSE;
  jpeg_set_quality(&compressor, options.quality, TRUE);
  if (options.fullChroma)
    for (int c = 0; c < compressor.num_components; ++c)
      compressor.comp_info[c].h_samp_factor = compressor.comp_info[c].v_samp_factor = 1;
  if (options.progressive) jpeg_simple_progression(&compressor);
  compressor.arith_code = options.arithmetic ? TRUE : FALSE;
  compressor.restart_in_rows = options.restartRows;
  jpeg_start_compress(&compressor, TRUE);
  const size_t rowBytes = static_cast<size_t>(options.width) * kComponents[space];
  while (compressor.next_scanline < compressor.image_height) {
    // The cast only satisfies libjpeg's signature; the samples are read, not written. Each call
    // moves `next_scanline` on, which ends the loop.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + compressor.next_scanline * rowBytes);
    jpeg_write_scanlines(&compressor, &row, 1);
  }
  jpeg_finish_compress(&compressor);
  // The bytes are copied out before the buffer goes; destroying the compressor does not free it.
  std::string file(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&compressor);
  std::free(buffer);
  return file;
}

}  // namespace torvane::testing
