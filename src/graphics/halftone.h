#pragma once
// Stretching whole pictures the way the halftone mode does: shrinking averages every source
// pixel under a target pixel, enlarging repeats the nearest one.

#include "graphics/surface.h"

namespace torvane::graphics {

// Stretches the w × h rectangle of `source` at (sourceX, sourceY) over the whole of the 24-bit
// `destination`. The rectangle must lie inside the source.
void halftoneStretch(const Surface& source, int sourceX, int sourceY, int width, int height, Surface& destination);

}  // namespace torvane::graphics
