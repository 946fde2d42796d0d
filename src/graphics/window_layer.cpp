#include "graphics/window_layer.h"

namespace torvane::graphics {

// There is no text window yet, so there is never one on the screen to erase, nothing kept for
// the characters and nothing to draw; the text engine gives these their bodies.

void eraseWindow(Engine&) {}

bool keepWindowForCharacters(const Engine&) { return false; }

void drawWindowLayer(Engine&, Surface&, const ClipRect&) {}

}  // namespace torvane::graphics
