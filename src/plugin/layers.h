#pragma once
// Layer plug-ins: the slots `setlayer` fills, called at `game`, by the compositor for each
// layer sprite ("*k"), by the animation tick and at the end of the run.

#include <cstdint>
#include <optional>
#include <string>

namespace torvane {
class Engine;
}

namespace torvane::plugin {

// Initialize of every slot that has one, slots 0 … 31.
void initializeLayers(Engine& engine);
// Finalize of every slot that has one, slots 0 … 31.
void finalizeLayers(Engine& engine);

// The layer a sprite named "*k" shows, or -1.
int layerOfSpriteName(const std::string& name);

// Draw of the layer into a 24-bit bottom-up picture, clipped to the rectangle (right and
// bottom included here, handed over excluded).
void drawLayer(Engine& engine, int layer, uint8_t* pixels, int left, int top, int right, int bottom);
// Timer of the layer when its interval has passed since the last call; whether the layer
// changed its picture.
bool tickLayer(Engine& engine, int layer, uint32_t now);
// When tickLayer would next call the layer's Timer; none without a timer.
std::optional<uint32_t> nextLayerTick(Engine& engine, int layer);

}  // namespace torvane::plugin
