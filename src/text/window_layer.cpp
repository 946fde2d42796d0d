/*
 * Forwards calls made in the graphics namespace to the text window code; the two draw calls differ
 * in the target, the clip and the final flag they pass.
 */
#include "graphics/window_layer.h"

#include "engine/engine.h"
#include "text/text_window.h"

namespace torvane::graphics {

void eraseWindow(Engine& engine) { text::eraseWindow(engine); }

bool keepWindowForCharacters(const Engine& engine) { return engine.text.keepForCharacters; }

void drawWindowLayer(Engine& engine, Surface& target, const ClipRect& clip) {
  text::drawWindowLayer(engine, target, &clip, true);
}

void drawWindowLayerOnScreen(Engine& engine) { text::drawWindowLayer(engine, engine.screenSurface, nullptr, false); }

}  // namespace torvane::graphics
