#pragma once
// The scene records' bookkeeping: start values, and the DirtyRect through which every change
// of the scene reaches the screen.

#include "graphics/graphics_state.h"

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// Engine start: the standing-character positions from the screen size, the effect table and
// the scene settings.
void setSceneStartValues(Engine& engine);
// Start of a game: every screen Surface black, the black screen shown, the filters off.
void resetScene(Engine& engine);

void dirty_add(Engine& engine, int left, int top, int right, int bottom);
// The area sprite n covers (with a pixel to spare on the right and bottom).
void dirty_add_sprite(Engine& engine, int number);
void dirtyAddCharacter(Engine& engine, int slot);
void dirtyAddScreen(Engine& engine);

// bg_name and the BackgroundSurface from an image specification; an image of another size than
// the screen is shown centred on black.
void loadBackgroundImage(Engine& engine, const std::string& name);

// The sprite record of a script's sprite number; numbers outside 0 … 999 name none.
SpriteSlot* spriteAt(Engine& engine, int number);
// After an image has been loaded into sprite n: whether the idle tick must animate it.
void noteSpriteImage(Engine& engine, int number);

}  // namespace torvane::graphics
