#pragma once
// The one place where FreeType draws: the characters of a cell, white on black, into the work
// surface. Only the glyph code includes this header.

#include "graphics/surface.h"
#include "text/font_face.h"
#include "text/glyph_font.h"

#include <map>
#include <memory>
#include <utility>

namespace torvane::text {

class GlyphRasterizer {
 public:
  // The face of a file, opened once; nothing when FreeType cannot read it.
  FontFace* face(const FontFile& file);

  // Draws a cell's two Shift-JIS bytes (one double-byte character, or two single-byte ones)
  // with the font into the work surface, which the caller filled black. (originX, 0) is the
  // top-left of the text; a vertical font turns the line −90°, so there it is the top-right
  // corner of the cell. `doubleStrike` draws everything a second time one pixel further right.
  void draw(FontFace& face, const GlyphFontSpec& spec, unsigned char first, unsigned char second,
            graphics::Surface& work, int originX, bool doubleStrike);

  // How many cells FreeType has drawn.
  int rasterisations() const { return rasterisations_; }

 private:
  FreeTypeLibrary library_;
  std::map<std::pair<std::filesystem::path, int>, std::unique_ptr<FontFace>> faces_;
  int rasterisations_ = 0;
};

}  // namespace torvane::text
