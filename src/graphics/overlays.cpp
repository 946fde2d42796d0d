/*
 * Paints the bar and number overlays onto the scene surface. Both passes walk their array in index
 * order, so a later entry covers or blends over an earlier one. Unused entries and those away from
 * the clip are dropped first; the clip is then narrowed to the surface, which keeps the pixel
 * writes inside the image. Bars are solid, while numbers are mixed in by glyph coverage.
 */
#include "graphics/overlays.h"

#include "base/cp932.h"
#include "base/rgb.h"
#include "base/wrap.h"
#include "graphics/glyph_text.h"
#include "graphics/mul_table.h"
#include "engine/engine.h"

#include <algorithm>
#include <cstdio>

namespace torvane::graphics {

namespace {

// Only an early rejection: callers pass x + w as the right edge, one past the last pixel. A bar at
// x = -50 with w = 50 meets a clip starting at 0, yet fills -50 to -1 and so draws nothing.
bool meets(const ClipRect& clip, int left, int top, int right, int bottom) {
  return left <= clip.right && right >= clip.left && top <= clip.bottom && bottom >= clip.top;
}

// The clip, kept inside the Surface.
ClipRect within(const ClipRect& clip, const Surface& surface) {
  return {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, surface.width - 1),
          std::min(clip.bottom, surface.height - 1)};
}

// The pixel loops step three bytes at a time, so another depth must not reach them.
bool drawable(const Surface& surface) { return surface.hasImage() && surface.bitsPerPixel == 24; }

void fillRect(Surface& surface, const ClipRect& clip, int left, int top, int right, int bottom, int32_t colour) {
  const ClipRect area = within(clip, surface);
  left = std::max(left, area.left);
  top = std::max(top, area.top);
  right = std::min(right, area.right);
  bottom = std::min(bottom, area.bottom);
  const base::Rgb rgb = base::splitRgb(colour);
  for (int y = top; y <= bottom; ++y) {
    uint8_t* pixel = surface.rowFromTop(y) + left * 3;
    for (int x = left; x <= right; ++x, pixel += 3) {
      pixel[0] = rgb.blue;
      pixel[1] = rgb.green;
      pixel[2] = rgb.red;
    }
  }
}

}  // namespace

void draw_bars(Engine& engine, const ClipRect& clip) {
  Surface& scene = engine.graphics.scene;
  if (!drawable(scene)) return;
  for (const Bar& bar : engine.graphics.overlays.bars) {
    if (bar.x == -1 || !meets(clip, bar.x, bar.y, base::saturatingAdd(bar.x, bar.w), base::saturatingAdd(bar.y, bar.h)))
      continue;
    // A bar without a maximum has no length.
    if (bar.max == 0) continue;
    // The product is taken in 64 bits and before the division, which truncates: w = 200, value =
    // 30, max = 120 gives 50. With x = 10 the bar then fills columns 10 to 59, as fillRect
    // includes its right edge.
    const int64_t length = static_cast<int64_t>(bar.w) * bar.value / bar.max;
    if (length <= 0) continue;
    fillRect(scene, clip, bar.x, bar.y, static_cast<int>(std::min<int64_t>(bar.x + length, INT32_MAX)) - 1,
             base::saturatingAdd(base::saturatingAdd(bar.y, bar.h), -1), bar.colour);
  }
}

void draw_numbers(Engine& engine, const ClipRect& clip) {
  Surface& scene = engine.graphics.scene;
  if (!drawable(scene)) return;
  for (const Number& number : engine.graphics.overlays.numbers) {
    if (number.x == -1 || number.char_w <= 0 || number.char_h <= 0) continue;
    // No glyph is asked for cells larger than any image (a damaged saved game can hold them).
    if (number.char_w > kMaxImageDimension || number.char_h > kMaxImageDimension) continue;
    const int width = 3 * number.char_w;
    if (!meets(clip, number.x, number.y, base::saturatingAdd(number.x, width), base::saturatingAdd(number.y, number.char_h)))
      continue;
    char text[16];
    std::snprintf(text, sizeof text, "%3d", number.value);
    CellFont& font = engine.overlayGlyphs;
    font.chooseFixedFont(base::sjis("ＭＳ ゴシック"), number.char_w, number.char_h, false);
    const ClipRect area = within(clip, scene);
    const base::Rgb rgb = base::splitRgb(number.colour);
    const auto& colourRed = kMulTable[rgb.red];
    const auto& colourGreen = kMulTable[rgb.green];
    const auto& colourBlue = kMulTable[rgb.blue];
    forEachTextPixel(font, text, number.char_w, [&](int column, int row, uint8_t coverage) {
      // Summed in 64 bits, since a position near the int32 limit would overflow before the clip
      // test could reject it.
      const int64_t x = int64_t{number.x} + column, y = int64_t{number.y} + row;
      if (column >= width || row >= number.char_h || x < area.left || x > area.right || y < area.top ||
          y > area.bottom)
        return;
      uint8_t* pixel = scene.rowFromTop(static_cast<int>(y)) + x * 3;
      // Coverage 0 leaves the byte as it is and 255 replaces it with the colour. In between, a
      // byte of 200 under colour 100 at coverage 128 becomes 99 + 50 = 149.
      const auto& keep = [&](uint8_t byte) { return kMulTable[byte][255 - coverage]; };
      pixel[0] = static_cast<uint8_t>(std::min(255, keep(pixel[0]) + colourBlue[coverage]));
      pixel[1] = static_cast<uint8_t>(std::min(255, keep(pixel[1]) + colourGreen[coverage]));
      pixel[2] = static_cast<uint8_t>(std::min(255, keep(pixel[2]) + colourRed[coverage]));
    });
  }
}

}  // namespace torvane::graphics
