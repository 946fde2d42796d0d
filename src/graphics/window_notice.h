#pragma once
// A short notice the window shows over the scene (the quick save's), kept out of every Surface
// the game draws on: it is laid over what the window is given and taken away by a repaint.

#include "graphics/draw.h"
#include "graphics/surface.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::graphics {

struct WindowNotice {
  Surface image;  // 24-bit, drawn whole at (x, y)
  int x = 0;
  int y = 0;
  bool shown = false;
  uint32_t endsAt = 0;
};

// Shows the text (Shift-JIS) in the window's top right corner until `endsAt`.
void showWindowNotice(Engine& engine, std::string_view text, uint32_t endsAt);
// Takes the notice away once its time is over; called on the engine timer.
void endWindowNoticeIfDue(Engine& engine);
// Lays the shown notice over the window's picture; the area changed grows to hold it.
void layWindowNotice(const WindowNotice& notice, Surface& shown, std::optional<ClipRect>& changed);

}  // namespace torvane::graphics
