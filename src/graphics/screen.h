#pragma once
// The screen-sized Surfaces and the window's picture.

#include "graphics/draw.h"

#include <optional>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// Engine-start values of the graphics state: loader settings, sprite and character names.
void setEngineStartValues(Engine& engine);
// (Re-)creates the screen-sized 24-bit Surfaces at the script's screen size, all black.
void createScreenSurfaces(Engine& engine);
// Paints the window from the ScreenSurface.
void paintWindow(Engine& engine);
// Copies one rectangle of the ScreenSurface (right and bottom included) to the window.
void paintWindowRect(Engine& engine, const ClipRect& rect);
// Shows `windowContents` as it is (after drawing straight onto the window); `changed`, when
// given, is all that differs from what the window was last given.
void showWindowContents(Engine& engine, std::optional<ClipRect> changed = std::nullopt);

}  // namespace torvane::graphics
