#pragma once
// The fixed 3 × 3 filter that turns a white-on-black glyph drawn at three times the cell size
// into one coverage value per cell pixel.

#include "graphics/surface.h"

#include <cstdint>
#include <vector>

namespace torvane::text {

// The pixels from `first` up to `end` of a row hold all its nonzero coverage.
struct InkSpan {
  int first = 0;
  int end = 0;
};

// Coverage 0 … 255 of one character cell, rows from the top.
struct CellCoverage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> values;
  // The form the blend reads (see `spreadPerByte`); empty until made.
  std::vector<uint8_t> perByte;
  std::vector<InkSpan> ink;  // per row, made with `perByte`

  uint8_t at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
  // Bytes per row of `perByte`, and its size: the last row is followed by room for one more
  // 16-byte load.
  size_t perByteStride() const { return 3 * static_cast<size_t>(width) + 6; }
  size_t perByteSize() const { return perByteStride() * height + 16; }
};

// Cell pixel (i, j) takes the 3 × 3 block at (3i, 3j) (rows from the top) of the 24-bit work
// surface, weighs the blue bytes 1 2 1 / 2 4 2 / 1 2 1 and shifts the sum right by 4. The work
// surface must be at least three times the cell in each direction.
CellCoverage reduceCoverage(const graphics::Surface& work, int cellWidth, int cellHeight);

// Fills `perByte`: each row as three zero bytes, every coverage value three times (once per
// colour byte of its pixel), three zero bytes. The blend then finds a byte's own coverage and
// that of the pixel to its left at fixed distances, and the cache keeps this form. Also fills
// `ink`.
void spreadPerByte(CellCoverage& coverage);

}  // namespace torvane::text
