#pragma once
// Reads the PNG screenshots the interpreter writes (8-bit RGB or RGBA, not interlaced) so that
// tests can check single pixels.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace torvane::testing {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

std::string describe(const Rgb& colour);
// gtest prints a colour as its channels.
inline void PrintTo(const Rgb& colour, std::ostream* out) { *out << describe(colour); }

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first, 3 bytes a pixel
  Rgb at(int x, int y) const;
  // Byte `index` (0 = red) of pixel (x, y).
  int channel(int x, int y, int index) const;
};

// Throws std::runtime_error with the reason when the file is not such a PNG.
PngImage readPng(const std::filesystem::path& path);

}  // namespace torvane::testing
