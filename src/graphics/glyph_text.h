#pragma once
// Lines of single-byte and double-byte text drawn through a font of fixed-pitch cells into a
// 24-bit Surface, for the overlays and the picture utilities that write text. The text engine's
// glyph renderer is that font (text/overlay_font.h); graphics sees only this interface.

#include <cstdint>
#include <string_view>

namespace torvane::graphics {

// Coverage of one rendered cell, 0 (none) to 255, row by row.
struct CellCoverageView {
  int width = 0;
  int height = 0;
  const uint8_t* values = nullptr;

  uint8_t at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

class CellFont {
 public:
  virtual ~CellFont() = default;
  // A fixed-pitch face whose single-byte characters are `characterWidth` wide: a cell holds two
  // of them, or one double-byte character.
  virtual void chooseFixedFont(std::string_view faceSjis, int characterWidth, int height, bool bold) = 0;
  // The cell of a double-byte character, or of two single-byte ones; valid until the next call.
  virtual CellCoverageView cellCoverage(unsigned char first, unsigned char second) = 0;
};

// Calls `pixel(x, y, coverage)` for every pixel of the text (Shift-JIS) laid out from (0, 0),
// single-byte characters one character width apart, double-byte ones two.
template <typename PixelFunction>
void forEachTextPixel(CellFont& font, std::string_view text, int characterWidth, PixelFunction pixel) {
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
    const CellCoverageView coverage = font.cellCoverage(first, second);
    const int cellWidth = characters * characterWidth;
    const int width = coverage.width < cellWidth ? coverage.width : cellWidth;
    for (int row = 0; row < coverage.height; ++row)
      for (int column = 0; column < width; ++column) pixel(x + column, row, coverage.at(column, row));
    x += characters * characterWidth;
  }
}

}  // namespace torvane::graphics
