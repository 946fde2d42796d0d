/*
 * Turns a glyph drawn at three times the cell size into one coverage byte per cell pixel, then
 * lays those bytes out for the blend. The first step fills only `values`; the second reads them
 * back and must run before `perByte` or `ink` is used.
 */
#include "text/glyph_reduce.h"

#include <stdexcept>

namespace torvane::text {

CellCoverage reduceCoverage(const graphics::Surface& work, int cellWidth, int cellHeight) {
  if (cellWidth < 0 || cellHeight < 0 || work.bitsPerPixel != 24 || work.width < 3 * cellWidth ||
      work.height < 3 * cellHeight)
    throw std::logic_error("glyph work surface smaller than three cells");
  CellCoverage coverage{cellWidth, cellHeight, std::vector<uint8_t>(static_cast<size_t>(cellWidth) * cellHeight), {}, {}};
  for (int j = 0; j < cellHeight; ++j) {
    const uint8_t* top = work.rowFromTop(3 * j);
    const uint8_t* middle = work.rowFromTop(3 * j + 1);
    const uint8_t* bottom = work.rowFromTop(3 * j + 2);
    uint8_t* out = coverage.values.data() + static_cast<size_t>(j) * cellWidth;
    for (int i = 0; i < cellWidth; ++i) {
      const int left = 9 * i, centre = left + 3, right = left + 6;  // blue byte of each pixel
      // The weights add up to 16, so a fully white block gives 255 * 16 >> 4 = 255 and fits a
      // byte; one white corner alone gives 15.
      const int sum = top[left] + 2 * top[centre] + top[right] +
                      2 * middle[left] + 4 * middle[centre] + 2 * middle[right] +
                      bottom[left] + 2 * bottom[centre] + bottom[right];
      out[i] = static_cast<uint8_t>(sum >> 4);
    }
  }
  return coverage;
}

void spreadPerByte(CellCoverage& coverage) {
  const size_t stride = coverage.perByteStride();
  coverage.perByte.assign(coverage.perByteSize(), 0);
  coverage.ink.assign(coverage.height, InkSpan{});
  for (int j = 0; j < coverage.height; ++j) {
    uint8_t* out = coverage.perByte.data() + stride * j + 3;
    InkSpan& ink = coverage.ink[j];
    for (int i = 0; i < coverage.width; ++i, out += 3) {
      const uint8_t a = coverage.at(i, j);
      out[0] = out[1] = out[2] = a;
      if (a == 0) continue;
      // `end` is 0 only until the row's first ink; a blank row keeps 0, 0.
      if (ink.end == 0) ink.first = i;
      ink.end = i + 1;
    }
  }
}

}  // namespace torvane::text
