/*
 * Draws the text window, a tinted or pictured background with the page's glyphs blended over it,
 * and handles its reset, page starts, showing and erasing. The glyphs stay in the page layers, so
 * drawWindowLayer can put them over any newly composed scene. The other operations change the
 * state first, then compose a rectangle and run an effect over it, so the effect shows the new
 * state. Rectangles here have inclusive right and bottom edges.
 */
#include "text/text_window.h"

#include "base/rgb.h"
#include "base/wrap.h"
#include "graphics/compose.h"
#include "graphics/effects.h"
#include "graphics/mul_table.h"
#include "graphics/scene.h"
#include "engine/engine.h"

#include <algorithm>

namespace torvane::text {

using base::saturatingAdd;
using graphics::ClipRect;
using graphics::kMulTable;

// Start values come from a fresh TextState but are copied one by one: fields not named here, such
// as colourTable and windowChips, keep what they hold.
void resetTextWindow(Engine& engine) {
  TextState& text = engine.text;
  const TextState start;
  text.textLeft = start.textLeft;
  text.textTop = start.textTop;
  text.charsPerLine = start.charsPerLine;
  text.lineCount = start.lineCount;
  text.fontWidth = start.fontWidth;
  text.fontHeight = start.fontHeight;
  text.pitchX = start.pitchX;
  text.pitchY = start.pitchY;
  text.textSpeed = start.textSpeed;
  text.bold = start.bold;
  text.shadow = start.shadow;
  text.windowColour = start.windowColour;
  text.windowImage = {};
  text.windowImageFile.clear();
  text.windowLeft = 0;
  text.windowTop = 0;
  // One past the last column, as edges are inclusive; drawing trims it with clampToScreen, 640 to
  // 639 for instance.
  text.windowRight = engine.script.screenWidth;
  text.windowBottom = engine.script.screenHeight;
  text.shown = false;
  engine.graphics.display.layerVisible = false;
  text.textMode = 1;
  text.eraseMode = 1;
  text.textHidden = false;
  text.column = 0;
  text.line = 0;
  text.beginShownPage();
  text.indent = 0;
  text.faceName = engine.fonts.defaultTextFace;
  text.colour = {};
  text.links.clear();
  text.openLink.reset();
  pageLayers(engine).clear();
}

TextLayers& pageLayers(Engine& engine) {
  TextLayers& layers = engine.text.layers;
  const int width = engine.script.screenWidth, height = engine.script.screenHeight;
  // Both layers are made together, so checking the colour layer covers the coverage too. A change
  // of screen size discards the glyphs of the page.
  if (layers.colour.width != width || layers.colour.height != height) layers = TextLayers::create(width, height);
  return layers;
}

namespace {

void runWindowEffect(Engine& engine, const graphics::EffectSlot& effect, const ClipRect& rect) {
  graphics::run_effect(engine, effect.kind, effect.duration, effect.image, rect);
}

// The rectangle inside the screen, or false when nothing of it is left.
bool clampToScreen(const Engine& engine, ClipRect& rect) {
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, engine.script.screenWidth - 1);
  rect.bottom = std::min(rect.bottom, engine.script.screenHeight - 1);
  // Equal edges still leave one pixel column or row, so they count as a rectangle.
  return rect.left <= rect.right && rect.top <= rect.bottom;
}

}  // namespace

void eraseWindow(Engine& engine) {
  TextState& text = engine.text;
  // Erase mode 0 keeps the window up; callers that must remove it regardless set the mode to 1
  // around this call.
  if (!text.shown || text.eraseMode == 0) return;
  // Both flags drop before composing, so that the new picture is built without the window.
  engine.graphics.display.layerVisible = false;
  text.shown = false;
  graphics::dirty_add(engine, text.windowLeft, text.windowTop, text.windowRight, text.windowBottom);
  // Read after the window was added, so changes already waiting in the dirty rectangle appear in
  // the same effect.
  const graphics::DirtyRect dirty = engine.graphics.sceneSettings.dirty;
  const ClipRect rect{dirty.left, dirty.top, dirty.right, dirty.bottom};
  graphics::compose(engine, rect);
  runWindowEffect(engine, engine.graphics.effects.windowEffect, rect);
}

void refreshWindowRect(Engine& engine, int grow, const graphics::EffectSlot& effect) {
  const TextState& text = engine.text;
  // The edges come from script numbers and may lie near the integer limit, where a plain addition
  // would overflow.
  const ClipRect rect{text.windowLeft, text.windowTop, saturatingAdd(text.windowRight, grow),
                      saturatingAdd(text.windowBottom, grow)};
  graphics::compose(engine, rect);
  runWindowEffect(engine, effect, rect);
}

void newPage(Engine& engine) {
  TextState& text = engine.text;
  text.column = 0;
  text.line = 0;
  text.skipToPageEnd = false;
  text.beginShownPage();
  // Cleared before the refresh below, which would otherwise show the old page's glyphs again.
  pageLayers(engine).clear();
  text.faceName = engine.fonts.defaultTextFace;
  // A window that is not up gets only its state reset; nothing is composed or shown.
  if (!text.shown) return;
  refreshWindowRect(engine, 2, {1, 0, {}});
  text.shown = true;
  engine.graphics.display.layerVisible = true;
}

// Does not set text.shown itself: drawWindowLayer does that when it draws the window. The whole
// scene is composed, but the effect covers only the window and two more pixels right and below.
void showWindowForText(Engine& engine) {
  engine.graphics.display.layerVisible = true;
  graphics::compose(engine);
  const TextState& text = engine.text;
  runWindowEffect(engine, engine.graphics.effects.windowEffect,
                  {text.windowLeft, text.windowTop, saturatingAdd(text.windowRight, 2), saturatingAdd(text.windowBottom, 2)});
}

// Does no clipping, so the rectangle must already lie inside the target. Pixels are stored blue,
// green, red. A colour of 0x999999 is 153 in each channel, which turns a value of 200 into about
// 120.
void tint(graphics::Surface& target, const ClipRect& rect, int32_t colour) {
  const auto [red, green, blue] = base::splitRgb(colour);
  for (int y = rect.top; y <= rect.bottom; ++y) {
    uint8_t* pixel = target.rowFromTop(y) + rect.left * 3;
    for (int x = rect.left; x <= rect.right; ++x, pixel += 3) {
      pixel[0] = kMulTable[blue][pixel[0]];
      pixel[1] = kMulTable[green][pixel[1]];
      pixel[2] = kMulTable[red][pixel[2]];
    }
  }
}

namespace {

// The weight keep runs from 0, which gives black, to 255, which leaves the pixel as it was.
void darken(graphics::Surface& target, int x, int y, uint8_t keep) {
  uint8_t* pixel = target.rowFromTop(y) + x * 3;
  for (int channel = 0; channel < 3; ++channel) pixel[channel] = kMulTable[pixel[channel]][keep];
}

// The offset shadow goes first, so the text is blended over it.
void drawOffsetShadow(graphics::Surface& target, const TextLayers& layers, const ClipRect& rect, int dx, int dy) {
  for (int y = rect.top; y <= rect.bottom; ++y) {
    const uint8_t* coverage = layers.coverage.rowFromTop(y);
    for (int x = rect.left; x <= rect.right; ++x) {
      // Widened to 64 bits because the offsets are script numbers and could overflow the sum.
      const int64_t sx = int64_t{x} + dx, sy = int64_t{y} + dy;
      // The shadow is cut at the rectangle's edges, and glyph pixels outside the rectangle cast
      // none into it.
      if (coverage[x] == 0 || sx < rect.left || sx > rect.right || sy < rect.top || sy > rect.bottom) continue;
      // Full coverage of 255 keeps 0 and gives black; a soft edge of 64 keeps 191.
      darken(target, static_cast<int>(sx), static_cast<int>(sy), static_cast<uint8_t>(255 - coverage[x]));
    }
  }
}

void drawText(graphics::Surface& target, const TextLayers& layers, const ClipRect& rect, bool rightShadow) {
  for (int y = rect.top; y <= rect.bottom; ++y) {
    const uint8_t* coverage = layers.coverage.rowFromTop(y);
    const uint8_t* colour = layers.colour.rowFromTop(y);
    uint8_t* row = target.rowFromTop(y);
    for (int x = rect.left; x <= rect.right; ++x) {
      const uint8_t a = coverage[x];
      if (a == 0) continue;
      for (int channel = 0; channel < 3; ++channel) {
        uint8_t& value = row[x * 3 + channel];
        // The layer's colour is already multiplied by coverage, so only the background is scaled
        // here. White text at coverage 128 over a value of 200 gives about 100 + 128 = 228. The
        // cap stops a larger sum from wrapping in a byte.
        value = static_cast<uint8_t>(std::min(255, kMulTable[value][255 - a] + colour[x * 3 + channel]));
      }
      // The right neighbour is darkened before the loop reaches it, so its own text is blended
      // over the shadow. Inside a solid stroke the shadow is covered, and it shows only along the
      // right edge.
      if (rightShadow && x + 1 <= rect.right) darken(target, x + 1, y, static_cast<uint8_t>(255 - a));
    }
  }
}

}  // namespace

void drawWindowLayer(Engine& engine, graphics::Surface& target, const ClipRect* clip, bool checks) {
  TextState& text = engine.text;
  // Returns before shown is set, so at text mode 0 the window does not count as being up.
  if (checks && text.textMode == 0) return;
  if (target.bitsPerPixel != 24 || target.width != engine.script.screenWidth ||
      target.height != engine.script.screenHeight)
    return;
  ClipRect rect{text.windowLeft, text.windowTop, text.windowRight, text.windowBottom};
  if (clip) {
    rect.left = std::max(rect.left, clip->left);
    rect.top = std::max(rect.top, clip->top);
    rect.right = std::min(rect.right, clip->right);
    rect.bottom = std::min(rect.bottom, clip->bottom);
  }
  if (!clampToScreen(engine, rect)) return;
  // Set once some part of the window lies on the screen, even if its text is hidden; eraseWindow
  // relies on it.
  text.shown = true;
  if (text.windowColour == -1) {
    // The window's own corner is passed along with the clipped rectangle, so a partial redraw
    // keeps the image in place. With no image loaded the background stays untouched and the text
    // is still drawn.
    if (text.windowImage.hasImage())
      graphics::draw_sprite(text.windowImage, target, rect, text.windowLeft, text.windowTop);
  } else if (text.windowColour != 0xFFFFFF) {
    tint(target, rect, text.windowColour);
  }
  // While the lookback screen shows an earlier page, the page being written stays hidden.
  if (checks && (text.textHidden || engine.log.textHiddenForLookback)) return;
  // Fetched through pageLayers so that the layers have the screen's size, which the clamped
  // rectangle relies on.
  const TextLayers& layers = pageLayers(engine);
  if (text.shadow && text.shadowOffsetSet) drawOffsetShadow(target, layers, rect, text.shadowDX, text.shadowDY);
  // The one-pixel shadow to the right is used only while no offset has been set, so the two kinds
  // never appear together.
  drawText(target, layers, rect, text.shadow && !text.shadowOffsetSet);
}

}  // namespace torvane::text
