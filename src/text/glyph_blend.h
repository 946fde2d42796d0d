#pragma once
// Blending a cell's coverage in the text colour into the screen, recording it in the text
// layers, and the shadows drawn at the same time. Everything multiplies through MulTable.

#include "base/rgb.h"
#include "graphics/surface.h"
#include "text/glyph_reduce.h"
#include "text/text_layers.h"

#include <cstdint>

namespace torvane::text {

struct TextColour {
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
};

inline TextColour textColourOf(int32_t colour) {
  const base::Rgb rgb = base::splitRgb(colour);
  return {rgb.red, rgb.green, rgb.blue};
}

enum class ShadowRule {
  None,
  RightNeighbour,  // right after a pixel is blended, the pixel to its right is darkened
  Offset,          // before the blend, the pixel at the offset is darkened
};

struct GlyphShadow {
  ShadowRule rule = ShadowRule::None;
  int dx = 0;
  int dy = 0;

  // From the window's `shadow` switch and `shadedistance`.
  static GlyphShadow from(bool shadow, bool offsetSet, int dx, int dy) {
    if (!shadow) return {};
    return offsetSet ? GlyphShadow{ShadowRule::Offset, dx, dy} : GlyphShadow{ShadowRule::RightNeighbour, 0, 0};
  }
};

// The byte kernel under `blendCell`: the plain one is the reference, the vector one must give
// exactly its results. `Fastest` is the vector one where the processor has it.
enum class BlendKernel { Plain, Fastest };

// Blends `coverage` with its top-left at (x, y) (rows from the top) into the 24-bit screen:
// channel = min(255, T[channel][255 − a] + T[colour][a]), in row order, left to right, with the
// shadow rule. When `layers` is given, its colour layer gets T[colour][a] and its coverage a
// for every cell pixel, overwritten. Pixels outside the screen or the layers are left out.
void blendCell(graphics::Surface& screen, TextLayers* layers, const CellCoverage& coverage, int x, int y,
               TextColour colour, GlyphShadow shadow, BlendKernel kernel = BlendKernel::Fastest);

// The ruby blend: as `blendCell` without its shadows; with `shadow`, every pixel of coverage
// above 64 quarters the three channels of the screen pixel to its right.
void blendRuby(graphics::Surface& screen, TextLayers* layers, const CellCoverage& coverage, int x, int y,
               TextColour colour, bool shadow);

}  // namespace torvane::text
