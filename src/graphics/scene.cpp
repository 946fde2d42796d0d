/*
 * Sets the scene's start values, blanks the scene for a new game and gathers the parts of the
 * screen that have changed. The area helpers all end in dirty_add, which merges each area into one
 * rectangle in the scene settings, so several changes can pile up before a compose. The sprite
 * helpers find a record by number and keep the sorted list of animated sprites in step with loaded
 * images. The screen size must be set first, since start positions and clamping use it.
 */
#include "graphics/scene.h"

#include "graphics/draw.h"
#include "graphics/screen.h"
#include "engine/engine.h"

#include <algorithm>

namespace torvane::graphics {

void setSceneStartValues(Engine& engine) {
  GraphicsState& graphics = engine.graphics;
  const int width = engine.script.screenWidth;
  graphics.sceneSettings = {};
  // Set after the settings are reset, which would wipe it; a width of 640 gives 160, 320 and 480.
  graphics.sceneSettings.char_centre_x = {width / 4, width / 2, (width / 4) * 3};
  graphics.sceneSettings.characterBaseline = engine.script.screenHeight;
  graphics.display = {};
  graphics.effects = {};
  // The reset leaves the slots Undefined; slot 0 becomes None and slot 1 Instant.
  graphics.effects.slots[0] = {0, 0, {}};
  graphics.effects.slots[1] = {1, 0, {}};
}

void resetScene(Engine& engine) {
  GraphicsState& graphics = engine.graphics;
  // windowContents stays out: paintWindow compares against it, and blackening it too would leave
  // no difference to show.
  for (Surface* surface : {&engine.screenSurface, &graphics.scene, &graphics.background, &graphics.effect})
    if (surface->hasImage()) fill(*surface, 0, 0, 0);
  graphics.display.nega_mode = 0;
  graphics.display.mono_on = false;
  paintWindow(engine);
}

void dirty_add(Engine& engine, int left, int top, int right, int bottom) {
  DirtyRect& dirty = engine.graphics.sceneSettings.dirty;
  if (dirty.empty()) {
    dirty = {left, top, right, bottom};
  } else {
    dirty.left = std::min(dirty.left, left);
    dirty.top = std::min(dirty.top, top);
    dirty.right = std::max(dirty.right, right);
    dirty.bottom = std::max(dirty.bottom, bottom);
  }
  dirty.left = std::max(dirty.left, 0);
  dirty.top = std::max(dirty.top, 0);
  // Edges are inclusive, so on a 640-wide screen a right edge of 701 becomes 639.
  dirty.right = std::min(dirty.right, engine.script.screenWidth - 1);
  dirty.bottom = std::min(dirty.bottom, engine.script.screenHeight - 1);
}

namespace {

void addSurfaceArea(Engine& engine, int x, int y, const Surface& surface) {
  dirty_add(engine, x, y, x + cell_width(surface) + 1, y + surface.height + 1);
}

}  // namespace

void dirty_add_sprite(Engine& engine, int number) {
  const SpriteSlot* sprite = spriteAt(engine, number);
  if (sprite) addSurfaceArea(engine, sprite->x, sprite->y, sprite->surface);
}

void dirtyAddCharacter(Engine& engine, int slot) {
  const CharacterSlot& character = engine.graphics.characters[static_cast<size_t>(slot)];
  addSurfaceArea(engine, character.x, character.y, character.surface);
}

void dirtyAddScreen(Engine& engine) {
  dirty_add(engine, 0, 0, engine.script.screenWidth - 1, engine.script.screenHeight - 1);
}

SpriteSlot* spriteAt(Engine& engine, int number) {
  if (number < 0 || number >= kSpriteCount) return nullptr;
  return &engine.graphics.sprites[static_cast<size_t>(number)];
}

// Expects a number already in range, with the sprite's new name and surface in place.
void noteSpriteImage(Engine& engine, int number) {
  const SpriteSlot& sprite = engine.graphics.sprites[static_cast<size_t>(number)];
  const Surface& surface = sprite.surface;
  std::vector<int>& animated = engine.graphics.animatedSprites;
  // Gives both the match and the insertion point that keeps the list ascending without duplicates.
  auto place = std::lower_bound(animated.begin(), animated.end(), number);
  const bool listed = place != animated.end() && *place == number;
  // A layer plug-in's sprite (*n) is ticked too: its Timer may change the picture.
  const bool layer = !sprite.name.empty() && sprite.name[0] == '*';
  const bool animates = layer || (surface.cell_count > 1 && surface.anim_mode != kNoAnimation);
  if (animates && !listed) animated.insert(place, number);
  if (!animates && listed) animated.erase(place);
}

}  // namespace torvane::graphics
