#pragma once
// The compositor: redraws a rectangle of the SceneSurface from the scene records in a fixed
// order, and the cell-animation tick that keeps animated sprites moving while the engine waits.

#include "graphics/draw.h"

#include <optional>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// rect: right and bottom included; none = the whole screen. Never touches the window.
void compose(Engine& engine, std::optional<ClipRect> rect = std::nullopt);
// Negative, monochrome and negative again, over a rectangle (right and bottom included).
void applyScreenFilters(Engine& engine, Surface& target, const ClipRect& rect);
// Composes the DirtyRect and shows it at once.
void show_dirty(Engine& engine);
// Advances a Surface's cell when its wait has elapsed, by its animation mode; whether the cell
// changed and must be redrawn.
bool advanceCell(Surface& surface, uint32_t now);
// When advanceCell will next change the Surface's cell (a millisecond time); none when it never
// will.
std::optional<uint32_t> nextCellChange(const Surface& surface);
// The earliest time at which idleTick would change a cell; none when nothing it looks at
// animates.
std::optional<uint32_t> nextIdleTickChange(Engine& engine);
// Advances the cells of animated sprites and characters that are due and shows what changed;
// gives up early when input is waiting. Every wait loop calls it once a turn.
void idleTick(Engine& engine);

}  // namespace torvane::graphics
