#pragma once
// The effect runner: every change of the picture reaches the window through it. It shows the
// composed scene (the SceneSurface) over the old picture (the ScreenSurface) inside a
// rectangle with a built-in transition, a pause or a plug-in, and leaves the screen equal to the
// scene there.

#include "graphics/draw.h"

#include <optional>
#include <string>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// rect: right and bottom included; none = the whole screen.
void run_effect(Engine& engine, int kind, int duration, const std::string& image,
                std::optional<ClipRect> rect = std::nullopt);

// The scene onto the screen at once (the instant effect).
void showInstantly(Engine& engine, std::optional<ClipRect> rect = std::nullopt);

// Reads the effect tail of a scene command (a slot number, or a kind with its duration and
// image), composes the DirtyRect and runs the effect over it.
void effectTail(Engine& engine);

// Whether effects are being skipped: skip mode, or the skip key held.
bool skippingEffects(Engine& engine);

}  // namespace torvane::graphics
