#include "text/glyph_blend.h"

#include "graphics/mul_table.h"

#include <algorithm>

namespace torvane::text {

using graphics::kMulTable;

namespace {

bool inside(const graphics::Surface& surface, int x, int y) {
  return x >= 0 && y >= 0 && x < surface.width && y < surface.height;
}

// Each channel of the pixel times (255 − a) / 255.
void darken(graphics::Surface& screen, int x, int y, uint8_t a) {
  if (a == 0 || !inside(screen, x, y)) return;
  uint8_t* pixel = screen.rowFromTop(y) + 3 * x;
  const auto& keep = kMulTable[255 - a];
  pixel[0] = keep[pixel[0]];
  pixel[1] = keep[pixel[1]];
  pixel[2] = keep[pixel[2]];
}

void quarter(graphics::Surface& screen, int x, int y) {
  if (!inside(screen, x, y)) return;
  uint8_t* pixel = screen.rowFromTop(y) + 3 * x;
  pixel[0] >>= 2;
  pixel[1] >>= 2;
  pixel[2] >>= 2;
}

// The blend of one pixel, and its record in the layers.
void blendPixel(graphics::Surface& screen, TextLayers* layers, int x, int y, uint8_t a, TextColour colour) {
  const auto& cover = kMulTable[a];
  const uint8_t blue = cover[colour.blue], green = cover[colour.green], red = cover[colour.red];
  if (inside(screen, x, y) && a != 0) {
    uint8_t* pixel = screen.rowFromTop(y) + 3 * x;
    const auto& keep = kMulTable[255 - a];
    pixel[0] = static_cast<uint8_t>(std::min(255, keep[pixel[0]] + blue));
    pixel[1] = static_cast<uint8_t>(std::min(255, keep[pixel[1]] + green));
    pixel[2] = static_cast<uint8_t>(std::min(255, keep[pixel[2]] + red));
  }
  if (layers && inside(layers->colour, x, y) && x < layers->coverage.width && y < layers->coverage.height) {
    uint8_t* recorded = layers->colour.rowFromTop(y) + 3 * x;
    recorded[0] = blue;
    recorded[1] = green;
    recorded[2] = red;
    layers->coverage.rowFromTop(y)[x] = a;
  }
}

}  // namespace

void blendCell(graphics::Surface& screen, TextLayers* layers, const CellCoverage& coverage, int x, int y,
               TextColour colour, GlyphShadow shadow) {
  if (screen.bitsPerPixel != 24) return;
  if (shadow.rule == ShadowRule::Offset) {
    for (int j = 0; j < coverage.height; ++j)
      for (int i = 0; i < coverage.width; ++i) darken(screen, x + i + shadow.dx, y + j + shadow.dy, coverage.at(i, j));
  }
  const bool rightShadow = shadow.rule == ShadowRule::RightNeighbour;
  for (int j = 0; j < coverage.height; ++j) {
    for (int i = 0; i < coverage.width; ++i) {
      const uint8_t a = coverage.at(i, j);
      blendPixel(screen, layers, x + i, y + j, a, colour);
      if (rightShadow) darken(screen, x + i + 1, y + j, a);
    }
  }
}

void blendRuby(graphics::Surface& screen, TextLayers* layers, const CellCoverage& coverage, int x, int y,
               TextColour colour, bool shadow) {
  if (screen.bitsPerPixel != 24) return;
  for (int j = 0; j < coverage.height; ++j) {
    for (int i = 0; i < coverage.width; ++i) {
      const uint8_t a = coverage.at(i, j);
      blendPixel(screen, layers, x + i, y + j, a, colour);
      if (shadow && a > 64) quarter(screen, x + i + 1, y + j);
    }
  }
}

}  // namespace torvane::text
