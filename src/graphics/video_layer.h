#pragma once
// Where the window meets a playing movie. A movie's picture lies over the game area as a child
// window would, above whatever is put on the window; the movie player defines this
// (movie/playback.cpp).

#include "graphics/surface.h"

namespace torvane {
class Engine;
}

namespace torvane::graphics {

// Draws the current picture of every open movie into `shown` at its rectangle; false when no
// movie is open.
bool drawVideoLayer(Engine& engine, Surface& shown);

}  // namespace torvane::graphics
