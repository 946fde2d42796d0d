#pragma once
// Drawing the bar and number overlays into the SceneSurface.

#include "graphics/draw.h"

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// Both draw only the overlays that meet the clip rectangle (right and bottom included) and
// keep to it.
void draw_bars(Engine& engine, const ClipRect& clip);
void draw_numbers(Engine& engine, const ClipRect& clip);

}  // namespace torvane::graphics
