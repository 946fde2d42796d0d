#pragma once
// Lines of single-byte and double-byte text drawn through a glyph renderer into a 24-bit
// Surface, for the overlays and the picture utilities that write text.

#include "graphics/surface.h"
#include "text/glyph_renderer.h"

#include <algorithm>
#include <string_view>

namespace torvane::graphics {

// A fixed-pitch font whose single-byte characters are `characterWidth` wide: the renderer's cell
// holds two of them, or one double-byte character.
void chooseFixedFont(text::GlyphRenderer& renderer, std::string_view faceSjis, int characterWidth, int height,
                     bool bold);

// Calls `pixel(x, y, coverage)` for every pixel of the text (Shift-JIS) laid out from (0, 0),
// single-byte characters one character width apart, double-byte ones two.
template <typename PixelFunction>
void forEachTextPixel(text::GlyphRenderer& renderer, std::string_view text, int characterWidth,
                      PixelFunction pixel) {
  int x = 0;
  for (size_t i = 0; i < text.size();) {
    unsigned char first = static_cast<unsigned char>(text[i]);
    bool doubleByte = ((first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xFC)) && i + 1 < text.size();
    unsigned char second = ' ';
    int characters = 2;
    if (doubleByte) {
      second = static_cast<unsigned char>(text[i + 1]);
      i += 2;
    } else {
      // A single-byte character shares the cell with the next single-byte one, if any.
      ++i;
      characters = 1;
      if (i < text.size()) {
        unsigned char next = static_cast<unsigned char>(text[i]);
        if (!((next >= 0x81 && next <= 0x9F) || (next >= 0xE0 && next <= 0xFC))) {
          second = next;
          ++i;
          characters = 2;
        }
      }
    }
    const text::CellCoverage& coverage = renderer.cellCoverage(first, second);
    const int width = std::min(coverage.width, characters * characterWidth);
    for (int row = 0; row < coverage.height; ++row)
      for (int column = 0; column < width; ++column) pixel(x + column, row, coverage.at(column, row));
    x += characters * characterWidth;
  }
}

}  // namespace torvane::graphics
