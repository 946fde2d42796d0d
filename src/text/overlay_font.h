#pragma once
// The font the overlays and picture utilities of graphics write with: a glyph renderer of its
// own, so their text never changes the font of the text window.

#include "graphics/glyph_text.h"
#include "text/glyph_renderer.h"

namespace torvane::text {

class OverlayFont : public graphics::CellFont {
 public:
  void chooseFixedFont(std::string_view faceSjis, int characterWidth, int height, bool bold) override;
  graphics::CellCoverageView cellCoverage(unsigned char first, unsigned char second) override;

 private:
  GlyphRenderer renderer_;
};

}  // namespace torvane::text
