/*
 * Builds the scene Surface from its layers inside a clip rectangle and moves cell animations on.
 * compose clips the rectangle and draws from back to front, with the settings deciding what is
 * left out and where the filters fall. idleTick advances the cells that are due, marks what
 * changed as dirty and ends in show_dirty, which composes that rectangle and puts it on show.
 * nextIdleTickChange works out from the same waits when a tick will next have something to do.
 */
#include "graphics/compose.h"

#include "graphics/effects.h"
#include "graphics/mul_table.h"
#include "graphics/overlays.h"
#include "graphics/scene.h"
#include "graphics/window_layer.h"
#include "engine/engine.h"
#include "loop/message_pump.h"

#include <algorithm>
#include <cstring>

namespace torvane::graphics {

namespace {

// The depths the sprite drawer draws.
bool isDrawableSource(const Surface& surface) {
  return surface.hasImage() && ((surface.bitsPerPixel == 24 && surface.palette_size == 0) ||
                                (surface.bitsPerPixel == 8 && surface.palette_size == 256));
}

// What this compose draws of the sprites and characters.
struct DrawPlan {
  bool sprites;          // not hidden by allsphide
  bool characters;       // hidden with the sprites unless kept
  bool firstTenSprites;  // left out only for the right-click window erase
};

DrawPlan planFor(const Engine& engine) {
  const SceneSettings& scene = engine.graphics.sceneSettings;
  const DisplaySettings& display = engine.graphics.display;
  return {!scene.sprites_hidden, !scene.sprites_hidden || display.keepCharactersOnHide,
          !display.hideOverlaysOnErase};
}

bool isLayerSprite(const SpriteSlot& sprite) { return !sprite.name.empty() && sprite.name[0] == '*'; }

// Slots 0 to 9 drop out when firstTenSprites is false; layer sprites pass the same test as image
// sprites.
bool spriteIsDrawn(const SpriteSlot& sprite, int number, const DrawPlan& plan) {
  return plan.sprites && !sprite.name.empty() && sprite.visible != 0 && (plan.firstTenSprites || number > 9);
}

bool coversScreen(const Surface& surface, int x, int y, int width, int height) {
  // The width of one cell counts, not that of the whole image, since one cell is drawn at a time.
  // On a 640-wide screen a sprite at x = -10 needs a cell at least 650 wide.
  return isDrawableSource(surface) && surface.trans_mode == kCopy && x <= 0 && y <= 0 &&
         x + cell_width(surface) >= width && y + surface.height >= height;
}

// The background is left out when something drawn above it covers the screen opaquely.
bool backgroundHidden(const Engine& engine, const DrawPlan& plan) {
  const int width = engine.script.screenWidth, height = engine.script.screenHeight;
  const GraphicsState& graphics = engine.graphics;
  for (int number = 0; number < kSpriteCount; ++number) {
    const SpriteSlot& sprite = graphics.sprites[static_cast<size_t>(number)];
    // Layer sprites never count as covering, because a hook draws their pixels. A sprite needs
    // alpha 255 exactly, while a character below also counts as opaque at -1.
    if (spriteIsDrawn(sprite, number, plan) && !isLayerSprite(sprite) && sprite.surface.alpha == 255 &&
        coversScreen(sprite.surface, sprite.x, sprite.y, width, height))
      return true;
  }
  if (!plan.characters) return false;
  for (const CharacterSlot& character : graphics.characters) {
    int alpha = character.surface.alpha;
    if (!character.name.empty() && (alpha == -1 || alpha == 255) &&
        coversScreen(character.surface, character.x, character.y, width, height))
      return true;
  }
  return false;
}

void fillBlack(Surface& target, const ClipRect& rect) {
  // Both edges of a ClipRect are inclusive, hence <= here and + 1 in the width.
  for (int y = rect.top; y <= rect.bottom; ++y)
    std::memset(target.rowFromTop(y) + rect.left * 3, 0, static_cast<size_t>(rect.right - rect.left + 1) * 3);
}

void drawBackground(Engine& engine, Surface& target, const ClipRect& rect) {
  const Surface& background = engine.graphics.background;
  const BackgroundArea& area = engine.graphics.sceneSettings.bg_area;
  const int width = rect.right - rect.left + 1, height = rect.bottom - rect.top + 1;
  if (area.on()) {
    fillBlack(target, rect);
    // The source position is relative to the area, so it is negative where the rectangle starts
    // before it. With area.x = 100, area.w = 400 and a 640-wide rectangle at 0, sourceX is -100
    // and the width min(640, 500) = 500, which stops at the area's right edge, 100 + 400.
    int sourceX = rect.left - area.x, sourceY = rect.top - area.y;
    copyToTruecolour(background, sourceX, sourceY, std::min(width, area.w - sourceX),
                       std::min(height, area.h - sourceY), target, rect.left, rect.top);
    return;
  }
  // Equal size and depth let rows be copied byte for byte at the same offset, without conversion
  // or clearing.
  bool sameLayout = background.bitsPerPixel == 24 && background.palette_size == 0 &&
                    background.width == target.width && background.height == target.height;
  if (!sameLayout) {
    // A background that is not a screen-sized 24-bit image (or none at all) shows black beyond it.
    fillBlack(target, rect);
    copyToTruecolour(background, rect.left, rect.top, width, height, target, rect.left, rect.top);
    return;
  }
  for (int y = rect.top; y <= rect.bottom; ++y)
    std::memcpy(target.rowFromTop(y) + rect.left * 3, background.rowFromTop(y) + rect.left * 3,
                static_cast<size_t>(width) * 3);
}

void drawSprites(Engine& engine, Surface& target, const ClipRect& rect, const DrawPlan& plan, int from, int to) {
  // Counting down puts lower numbers on top of higher ones.
  for (int number = from; number >= to; --number) {
    SpriteSlot& sprite = engine.graphics.sprites[static_cast<size_t>(number)];
    if (!spriteIsDrawn(sprite, number, plan)) continue;
    if (isLayerSprite(sprite)) {
      // The hook gets the start of the whole pixel buffer, not of the rectangle, together with the
      // inclusive bounds it is to draw in.
      engine.hooks.graphics.drawLayer(engine, sprite.name, target.pixels.data(), rect.left, rect.top, rect.right,
                                      rect.bottom);
      continue;
    }
    draw_sprite(sprite.surface, target, rect, sprite.x, sprite.y);
  }
}

int characterSlotOfLetter(char letter) {
  switch (letter) {
    case 'l': case 'L': return kCharacterLeft;
    case 'c': case 'C': return kCharacterCentre;
    case 'r': case 'R': return kCharacterRight;
    default: return -1;
  }
}

void drawCharacters(Engine& engine, Surface& target, const ClipRect& rect) {
  auto draw = [&](int slot) {
    if (slot < 0) return;
    CharacterSlot& character = engine.graphics.characters[static_cast<size_t>(slot)];
    if (!character.name.empty()) draw_sprite(character.surface, target, rect, character.x, character.y);
  };
  const std::string& order = engine.graphics.sceneSettings.humanorder;
  // A character whose letter is not in the order is not drawn, and unknown letters are skipped.
  // "lc" draws the centre, then the left over it, and no right character.
  if (order.empty()) {
    for (int slot : {kCharacterLeft, kCharacterCentre, kCharacterRight}) draw(slot);
    return;
  }
  // The first letter is on top, so the letters are drawn from the third to the first.
  for (int index = 2; index >= 0; --index)
    draw(index < static_cast<int>(order.size()) ? characterSlotOfLetter(order[static_cast<size_t>(index)]) : -1);
}

void invert(Surface& target, const ClipRect& rect) {
  for (int y = rect.top; y <= rect.bottom; ++y) {
    uint8_t* byte = target.rowFromTop(y) + rect.left * 3;
    for (int i = 0; i < (rect.right - rect.left + 1) * 3; ++i) byte[i] = static_cast<uint8_t>(255 - byte[i]);
  }
}

void monochrome(Surface& target, const ClipRect& rect, const std::array<uint8_t, 3>& tint) {
  const auto& blue = kMulTable[tint[0]];
  const auto& green = kMulTable[tint[1]];
  const auto& red = kMulTable[tint[2]];
  for (int y = rect.top; y <= rect.bottom; ++y) {
    uint8_t* pixel = target.rowFromTop(y) + rect.left * 3;
    for (int x = rect.left; x <= rect.right; ++x, pixel += 3) {
      // The plain average of the three bytes picks the entry in each tint row: 30, 60, 90 gives
      // grey 60, which a tint byte of 255 keeps at 60 and one of 128 lowers to 30.
      int grey = (pixel[0] + pixel[1] + pixel[2]) / 3;
      pixel[0] = blue[grey];
      pixel[1] = green[grey];
      pixel[2] = red[grey];
    }
  }
}

}  // namespace

void applyScreenFilters(Engine& engine, Surface& target, const ClipRect& rect) {
  const DisplaySettings& display = engine.graphics.display;
  // Inverting before or after the tint gives different pictures: a white pixel ends black in mode
  // 1 but as 255 minus the tint in mode 2.
  if (display.nega_mode == 1) invert(target, rect);
  if (display.mono_on) monochrome(target, rect, display.mono_colour);
  if (display.nega_mode == 2) invert(target, rect);
}

void compose(Engine& engine, std::optional<ClipRect> requested) {
  const int screenWidth = engine.script.screenWidth, screenHeight = engine.script.screenHeight;
  Surface& target = engine.graphics.scene;
  // The drawing below addresses the target by screen coordinates at 3 bytes a pixel, so a Surface
  // of another size or depth must not get past here.
  if (target.width != screenWidth || target.height != screenHeight || target.bitsPerPixel != 24) return;
  ClipRect rect = requested.value_or(ClipRect{0, 0, screenWidth - 1, screenHeight - 1});
  // Only the part inside the screen is drawn. Every layer gets the same inclusive rectangle,
  // so composing a rectangle twice gives the same pixels as composing it once.
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, screenWidth - 1);
  rect.bottom = std::min(rect.bottom, screenHeight - 1);
  // A rectangle wholly off the screen comes out of the clamping with its edges crossed and draws
  // nothing.
  if (rect.right < rect.left || rect.bottom < rect.top) return;

  const DrawPlan plan = planFor(engine);
  const DisplaySettings& display = engine.graphics.display;
  const int humanz = engine.graphics.sceneSettings.humanz;
  // drawBackground is also what clears old pixels, so it may be skipped only when a covering image
  // will overwrite the whole rectangle.
  if (!backgroundHidden(engine, plan)) drawBackground(engine, target, rect);
  // humanz splits the sprites around the characters: at 25, sprites from the last down to 26 go
  // beneath them and 25 to 0 above. At -1 this call draws them all.
  drawSprites(engine, target, rect, plan, kSpriteCount - 1, humanz + 1);
  if (plan.characters) drawCharacters(engine, target, rect);
  // With windowBack the window layer lies between the characters and the front sprites. The
  // filters run before it, so neither the window nor those sprites are tinted or inverted.
  // Otherwise the filters run after all sprites, and the window goes on last.
  if (display.windowBack) {
    applyScreenFilters(engine, target, rect);
    if (display.layerVisible) drawWindowLayer(engine, target, rect);
  }
  if (humanz >= 0) drawSprites(engine, target, rect, plan, humanz, 0);
  if (!display.windowBack) applyScreenFilters(engine, target, rect);
  if (!display.hideOverlaysOnErase) {
    draw_bars(engine, rect);
    draw_numbers(engine, rect);
  }
  if (!display.windowBack && display.layerVisible) drawWindowLayer(engine, target, rect);
}

void show_dirty(Engine& engine) {
  // A copy is taken so that both calls use the same bounds. compose clips its own copy, so
  // showInstantly receives the rectangle unclipped.
  DirtyRect dirty = engine.graphics.sceneSettings.dirty;
  ClipRect rect{dirty.left, dirty.top, dirty.right, dirty.bottom};
  compose(engine, rect);
  showInstantly(engine, rect);
}

namespace {

bool inputWaiting(const Engine& engine) {
  // Timer messages do not count as input, so they alone never hold an animation back.
  return std::any_of(engine.loop.queue.begin(), engine.loop.queue.end(),
                     [](const platform::Message& message) { return message.kind != platform::MessageKind::Timer; });
}

// The wait of the cell shown now; a per-cell list that does not reach the cell keeps it.
int64_t currentCellWait(const Surface& surface) {
  // A cell_wait other than -1 holds for every cell; -1 selects the per-cell list.
  if (surface.cell_wait != -1) return surface.cell_wait;
  if (surface.cell < 0 || surface.cell >= static_cast<int>(surface.cell_waits.size())) return kNeverAdvance;
  return surface.cell_waits[static_cast<size_t>(surface.cell)];
}

}  // namespace

bool advanceCell(Surface& surface, uint32_t now) {
  if (surface.cell_count <= 1 || surface.anim_mode == kNoAnimation) return false;
  // The elapsed time must exceed the wait: with the clock at 1000 and a wait of 100, the cell
  // stays at 1100 and moves at 1101. The unsigned subtraction stays right when the millisecond
  // counter wraps past zero.
  if (currentCellWait(surface) >= static_cast<int64_t>(now - surface.anim_clock)) return false;
  const int step = surface.anim_step;
  surface.cell += step;
  if (surface.cell >= surface.cell_count || surface.cell < 0) {
    // Stepping past the end is undone and reported as no change, so a finished animation causes no
    // redraw on later ticks.
    if (surface.anim_mode == kStopAtLast) {
      surface.cell = surface.cell_count - 1;
      return false;
    }
    if (surface.anim_mode == kPingPong) {
      // The step turns round and the cell goes back two steps, so an end cell is not shown twice
      // running. With three cells, 2 steps to 3 and then returns to 1; at the other end 0 steps to
      // -1 and returns to 1.
      surface.anim_step = -step;
      surface.cell -= 2 * step;
    } else {
      surface.cell = 0;
    }
  }
  // The clock restarts from now, not from the moment the cell was due, so a late tick moves one
  // cell and does not catch up.
  surface.anim_clock = now;
  return true;
}

std::optional<uint32_t> nextCellChange(const Surface& surface) {
  if (surface.cell_count <= 1 || surface.anim_mode == kNoAnimation) return std::nullopt;
  // The last cell of a stopping animation stays; anything else moves on after its wait.
  if (surface.anim_mode == kStopAtLast && surface.cell == surface.cell_count - 1 && surface.anim_step > 0)
    return std::nullopt;
  const int64_t wait = currentCellWait(surface);
  // Any elapsed time exceeds a negative wait, so the change is due already.
  if (wait < 0) return surface.anim_clock;
  // The extra 1 matches the strict comparison in advanceCell. The cap comes before the narrowing
  // to 32 bits and keeps the result within INT32_MAX of the clock.
  return surface.anim_clock + static_cast<uint32_t>(std::min<int64_t>(wait, INT32_MAX - 1)) + 1;
}

std::optional<uint32_t> nextIdleTickChange(Engine& engine) {
  const uint32_t now = engine.platform.milliseconds();
  GraphicsState& graphics = engine.graphics;
  std::optional<uint32_t> due;
  // The skips here must match those in idleTick, or the time given would not fit what a tick does.
  // Sprites outside animatedSprites are not looked at in either place.
  for (int number : graphics.animatedSprites) {
    const SpriteSlot& sprite = graphics.sprites[static_cast<size_t>(number)];
    if (sprite.name.empty() || sprite.visible == 0) continue;
    const std::optional<uint32_t> change = isLayerSprite(sprite)
                                               ? engine.hooks.graphics.nextLayerTick(engine, sprite.name)
                                               : nextCellChange(sprite.surface);
    due = loop::earlier(due, change, now);
  }
  for (const CharacterSlot& character : graphics.characters)
    if (!character.name.empty()) due = loop::earlier(due, nextCellChange(character.surface), now);
  return due;
}

void idleTick(Engine& engine) {
  loop::pollPlatform(engine);
  // Polling comes first so that fresh input is seen. Leaving here touches no animation clock, so
  // overdue cells move on a later tick.
  if (inputWaiting(engine)) return;
  const uint32_t now = engine.platform.milliseconds();
  GraphicsState& graphics = engine.graphics;
  bool changed = false;
  for (int number : graphics.animatedSprites) {
    SpriteSlot& sprite = graphics.sprites[static_cast<size_t>(number)];
    if (sprite.name.empty() || sprite.visible == 0) continue;
    if (isLayerSprite(sprite)) {
      if (!engine.hooks.graphics.tickLayer(engine, sprite.name, now)) continue;
      // A layer is drawn without the slot's x and y, so its change goes through dirtyAddScreen,
      // not dirty_add_sprite.
      dirtyAddScreen(engine);
      changed = true;
      continue;
    }
    if (!advanceCell(sprite.surface, now)) continue;
    dirty_add_sprite(engine, number);
    changed = true;
  }
  for (int slot = 0; slot < 3; ++slot) {
    CharacterSlot& character = graphics.characters[static_cast<size_t>(slot)];
    if (character.name.empty() || !advanceCell(character.surface, now)) continue;
    dirtyAddCharacter(engine, slot);
    changed = true;
  }
  // All changes of one tick share a single compose.
  if (changed) show_dirty(engine);
}

}  // namespace torvane::graphics
