#pragma once
// The text window's operations: the start-of-game reset, erasing, showing, starting a page,
// and drawing the window layer over a composed scene.

#include "graphics/draw.h"
#include "graphics/scene_state.h"
#include "text/text_layers.h"

namespace torvane {
class Engine;
}

namespace torvane::text {

// Start values of the geometry, background, switches and cursor, at every start of a game.
void resetTextWindow(Engine& engine);
// The page's text layers, made screen-sized when they are not.
TextLayers& pageLayers(Engine& engine);

// Takes the window off the screen with the window effect when it is shown and erasing is on.
void eraseWindow(Engine& engine);
// Starts a page: cursor home, layers cleared, the face back to the default.
void newPage(Engine& engine);
// Puts the window up with the window effect before the first character of a page.
void showWindowForText(Engine& engine);
// Composes the window rectangle grown by `grow` pixels right and below and shows it with an effect.
void refreshWindowRect(Engine& engine, int grow, const graphics::EffectSlot& effect);

// Shows or hides the window chips (windowchip sprites) with the window.
void setChipsVisible(Engine& engine, int visible);

// Multiplies each pixel of the rectangle (inside the target) by the colour 0xRRGGBB.
void tint(graphics::Surface& target, const graphics::ClipRect& rect, int32_t colour);

// Background, text and shadow of the window over `target`; with `checks`, nothing at `textmode`
// 0 and no text while hidden.
void drawWindowLayer(Engine& engine, graphics::Surface& target, const graphics::ClipRect* clip, bool checks);

}  // namespace torvane::text
