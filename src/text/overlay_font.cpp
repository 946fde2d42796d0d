/*
 * Lends a privately owned glyph renderer to graphics as a cell font.
 */
#include "text/overlay_font.h"

namespace torvane::text {

void OverlayFont::chooseFixedFont(std::string_view faceSjis, int characterWidth, int height, bool bold) {
  // The renderer expects the double-byte width: a character width of 12 becomes 24.
  renderer_.makeGlyphFont(faceSjis, 2 * characterWidth, height, bold, false);
}

// The view borrows the renderer's values without copying them.
graphics::CellCoverageView OverlayFont::cellCoverage(unsigned char first, unsigned char second) {
  const CellCoverage& coverage = renderer_.cellCoverage(first, second);
  return {coverage.width, coverage.height, coverage.values.data()};
}

}  // namespace torvane::text
