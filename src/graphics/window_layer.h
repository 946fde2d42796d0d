#pragma once
// Where the scene meets the text window. The text window belongs to the text engine, which
// defines these (text/window_layer.cpp); the scene commands and the compositor call them at their
// fixed places without reaching into the text engine.

#include "graphics/draw.h"

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// Before a scene change: takes the text window off the screen when it is shown and erasing is on.
void eraseWindow(Engine& engine);
// Whether `ld`, `cl` and `tal` leave the text window up (`erasetextwindow` 2).
bool keepWindowForCharacters(const Engine& engine);
// The window frame or tint and its text, drawn into the target over the clip rectangle.
void drawWindowLayer(Engine& engine, Surface& target, const ClipRect& clip);
// `drawtext`: the same over the whole window into the screen, even at `textmode` 0 or while hidden.
void drawWindowLayerOnScreen(Engine& engine);

}  // namespace torvane::graphics
