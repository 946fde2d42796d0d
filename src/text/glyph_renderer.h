#pragma once
// The glyph renderer the text engine draws with: each character is rendered white on black at
// three times the cell size, reduced to coverage, and blended in the text colour into the
// screen and the text layers. Rendered coverage is cached, so only new characters reach
// FreeType.

#include "graphics/surface.h"
#include "text/dash_join.h"
#include "text/font_match.h"
#include "text/glyph_blend.h"
#include "text/glyph_font.h"
#include "text/glyph_reduce.h"
#include "text/text_layers.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace torvane::text {

// `rubyon`'s cell and face; −1 is half the text cell, an empty face the text's face.
struct RubyStyle {
  int width = -1;
  int height = -1;
  std::string face;  // Shift-JIS
};

// A screen rectangle, top-left and size.
struct GlyphRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class GlyphRenderer {
 public:
  GlyphRenderer();
  ~GlyphRenderer();
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  // Chooses the font of a display line (face in Shift-JIS, cell size, bold, writing direction)
  // and grows the work surface to three cells. Throws std::runtime_error when no installed face
  // can show Japanese at all.
  void makeGlyphFont(std::string_view faceName, int fontWidth, int fontHeight, bool bold, bool vertical);
  // The same, horizontal, with the heavy weight and the second stroke chosen apart (string
  // sprites take them from different switches).
  void makeGlyphFont(std::string_view faceName, int fontWidth, int fontHeight, bool heavy, bool doubleStrike,
                     bool vertical);

  // Renders one cell (a double-byte character, or two single-byte ones) with its top-left at
  // (x, y), blends it into the screen with the shadow and records it in `layers` when given.
  // A dash joined to its neighbours is stretched to meet them.
  void drawCell(unsigned char first, unsigned char second, int x, int y, TextColour colour, GlyphShadow shadow,
                graphics::Surface& screen, TextLayers* layers, DashJoin join = {});

  // The same for a cell given by its characters (one full-width, or up to two half-width).
  void drawCharacters(std::u32string_view characters, bool halfWidth, int x, int y, TextColour colour,
                      GlyphShadow shadow, graphics::Surface& screen, TextLayers* layers, DashJoin join = {});
  // How far `character` moves the pen on the screen in a horizontal line of the current font,
  // in 1/64 pixels, kerned against `previous` (0 for none).
  long advance(char32_t previous, char32_t character);
  // Proportional text (`proportional` true) is drawn with `file` for every face name from now
  // on (the face of the game's language); text on the grid of cells keeps the faces its names
  // stand for, whose half-width letters fit half a cell.
  void useFaceForProportionalText(std::optional<FontFile> file);
  // The same as makeGlyphFont, for proportional text.
  void makeProportionalFont(std::string_view faceName, int fontWidth, int fontHeight, bool bold);
  // From now on a character the face lacks is drawn with the face fontconfig finds for it,
  // preferring faces of `language` (a tag such as "en"; empty for any).
  void useFallbackFaces(const std::string& language);

  // Renders a ruby reading over the base text that starts at (x, y) and spans `span` pixels,
  // blending into the screen and, when `record` is given, into the text layers. Gives the
  // strip it covered, for the caller to bring to the window.
  GlyphRect drawRuby(int x, int y, std::string_view reading, int span, TextColour colour, const RubyStyle& ruby,
                     bool shadow, graphics::Surface& screen, TextLayers* record);

  // The coverage `drawCell` blends for a cell, rendered now if it is new.
  const CellCoverage& cellCoverage(unsigned char first, unsigned char second);
  const CellCoverage& characterCoverage(std::u32string_view characters, bool halfWidth);

  const GlyphFontSpec& font() const;
  const FontFile& fontFile() const;
  const graphics::Surface& workSurface() const;
  // Cells rendered by FreeType since the renderer was made.
  int rasterisations() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace torvane::text
