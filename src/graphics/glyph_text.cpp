/*
 * Selects a fixed-pitch font, doubling the single-byte width into the cell width: 8 gives 16.
 */
#include "graphics/glyph_text.h"

namespace torvane::graphics {

void chooseFixedFont(text::GlyphRenderer& renderer, std::string_view faceSjis, int characterWidth, int height,
                     bool bold) {
  renderer.makeGlyphFont(faceSjis, 2 * characterWidth, height, bold, false);
}

}  // namespace torvane::graphics
