#pragma once
// Image files made in memory for tests and benchmarks: BMP of every depth and header form,
// RGBA PNG and JPEG of every colour space.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace torvane::testing {

struct BmpOptions {
  int width = 4;
  int height = 3;
  int bitsPerPixel = 24;
  bool topDown = false;
  uint32_t headerSize = 40;        // 12 (core), 40, 108 or 124
  int coloursUsed = -1;            // -1: the full palette of the depth (written as 0)
  int paletteEntriesWritten = -1;  // -1: as many as the header says
  uint32_t gapBeforePixels = 0;    // bytes between the palette and the pixels
  bool pixelOffsetZero = false;    // write 0 in the file header's pixel offset
  uint32_t compression = 0;        // 1 and 2 (run-length) want `encodedPixels`
  // Colour masks (red, green, blue[, alpha]) written after a 40-byte header or inside a longer one.
  std::vector<uint32_t> masks;
  std::string encodedPixels;  // written in place of the pixel rows when not empty
  // Palette entry i as 0xRRGGBB.
  std::function<uint32_t(int index)> paletteColour = [](int i) { return static_cast<uint32_t>(i * 0x010101); };
  // The stored value of pixel (x, y), y = 0 the top row: a palette index for paletted depths,
  // 0xRRGGBB for 24 bits, the raw value for 16 and 32 bits.
  std::function<uint32_t(int x, int y)> pixel = [](int x, int y) { return static_cast<uint32_t>(x * 40 + y * 7); };
};

std::string bmpFile(const BmpOptions& options);

// RGBA pixels, top row first, 4 bytes each.
std::string pngFile(int width, int height, const std::vector<uint8_t>& rgba);
// RGB pixels, top row first, 3 bytes each; quality 100.
std::string jpegFile(int width, int height, const std::vector<uint8_t>& rgb);

enum class JpegSpace {
  YCbCr,  // from RGB samples
  Grey,   // from one sample a pixel
  Rgb,    // RGB samples stored as they are (Adobe transform 0)
  Cmyk,   // four samples a pixel stored as they are, inverted inks by Adobe's convention
  Ycck,   // the same four samples, stored as YCCK
};

struct JpegOptions {
  int width = 8;
  int height = 8;
  JpegSpace space = JpegSpace::YCbCr;
  int quality = 100;
  bool fullChroma = false;  // no chroma subsampling
  bool progressive = false;
  bool arithmetic = false;
  int restartRows = 0;      // a restart marker every this many MCU rows
  bool adobeMarker = true;  // written for the CMYK, YCCK and RGB spaces unless false
};

// Samples top row first, as many a pixel as the space takes.
std::string jpegFile(const JpegOptions& options, const std::vector<uint8_t>& samples);

}  // namespace torvane::testing
