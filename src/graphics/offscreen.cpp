/*
 * Draws fills, the background and sprites directly into the engine's ScreenSurface. The sprite
 * calls look up a slot by number, store the clamped cell and alpha on that sprite's own surface,
 * and then hand the surface to the drawing routine. Those settings are shared state that outlasts
 * the call, except for the alpha a turned drawing is told to put back.
 */
#include "graphics/offscreen.h"

#include "graphics/draw.h"
#include "graphics/scene.h"
#include "engine/engine.h"

#include <algorithm>

namespace torvane::graphics {
namespace {

uint8_t channel(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

void setCellAndAlpha(Surface& surface, int cell, int alpha) {
  surface.cell = std::clamp(cell, 0, surface.cell_count);
  surface.alpha = std::clamp(alpha, 0, 255);
}

void drawFill(Engine& engine, int red, int green, int blue) {
  fill(engine.screenSurface, channel(red), channel(green), channel(blue));
}

void drawBackgroundOnScreen(Engine& engine) {
  copyToTruecolour(engine.graphics.background, 0, 0, engine.script.screenWidth, engine.script.screenHeight,
                     engine.screenSurface, 0, 0);
}

void drawBackgroundTurned(Engine& engine, const Turn& turn) {
  Surface& background = engine.graphics.background;
  // These settings stay on the background afterwards; the earlier values are not restored.
  background.trans_mode = kCopy;
  background.cell_count = 1;
  background.cell = 0;
  background.alpha = 255;
  draw_rotated(background, engine.screenSurface, turn.cx, turn.cy, turn.sx, turn.sy, turn.angle);
}

void drawSpriteCell(Engine& engine, int number, int cell, int alpha, int x, int y) {
  SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite) return;
  setCellAndAlpha(sprite->surface, cell, alpha);
  draw_sprite(sprite->surface, engine.screenSurface, std::nullopt, x, y);
}

void drawSpriteTurned(Engine& engine, int number, int cell, int alpha, const Turn& turn, KeptAlpha kept) {
  SpriteSlot* sprite = spriteAt(engine, number);
  if (!sprite) return;
  // Read before setCellAndAlpha overwrites it. Only the alpha can be put back; the new cell stays
  // on the sprite.
  int previousAlpha = sprite->surface.alpha;
  setCellAndAlpha(sprite->surface, cell, alpha);
  draw_rotated(sprite->surface, engine.screenSurface, turn.cx, turn.cy, turn.sx, turn.sy, turn.angle);
  if (kept == KeptAlpha::Previous) sprite->surface.alpha = previousAlpha;
}

}  // namespace torvane::graphics
