#pragma once
// The one place where FreeType draws: the characters of a cell, white on black, into the work
// surface. Only the glyph code includes this header.

#include "graphics/surface.h"
#include "text/font_face.h"
#include "text/glyph_font.h"

#include <functional>
#include <map>
#include <string_view>
#include <memory>
#include <utility>

namespace torvane::text {

// The face that holds a character the chosen face lacks; nothing when none does.
using GlyphFallback = std::function<FontFace*(char32_t)>;

// The characters of a Shift-JIS cell: one double-byte character, or one or two single bytes.
std::u32string sjisCellCharacters(unsigned char first, unsigned char second);

class GlyphRasterizer {
 public:
  // The face of a file, opened once; nothing when FreeType cannot read it.
  FontFace* face(const FontFile& file);

  // Draws a cell's characters (one full-width character, or up to two half-width ones) with
  // the font into the work surface, which the caller filled black. (originX, 0) is the
  // top-left of the text; a vertical font turns the line −90°, so there it is the top-right
  // corner of the cell. `doubleStrike` draws everything a second time one pixel further right.
  // The same for a cell's two Shift-JIS bytes (one double-byte character, or two single-byte
  // ones).
  void draw(FontFace& face, const GlyphFontSpec& spec, unsigned char first, unsigned char second,
            graphics::Surface& work, int originX, bool doubleStrike);
  // A character the face lacks is drawn with `fallback`'s face for it, where one is given.
  void draw(FontFace& face, const GlyphFontSpec& spec, std::u32string_view characters, bool halfWidth,
            graphics::Surface& work, int originX, bool doubleStrike, const GlyphFallback* fallback);

  // How far `character` moves the pen along a horizontal line of the font, in 26.6 pixels of
  // the work surface, kerned against `previous` (0 for none) where the face has kerning.
  long advance(FontFace& face, const GlyphFontSpec& spec, char32_t previous, char32_t character,
               const GlyphFallback* fallback);

  // How many cells FreeType has drawn.
  int rasterisations() const { return rasterisations_; }

 private:
  FreeTypeLibrary library_;
  std::map<std::pair<std::filesystem::path, int>, std::unique_ptr<FontFace>> faces_;
  int rasterisations_ = 0;
};

}  // namespace torvane::text
