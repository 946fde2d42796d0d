#include "platform/window_place.h"

#include <cstdlib>

namespace torvane::platform {

WindowPoint PlacementKeeper::want(WindowPoint wanted, uint32_t now) {
  wanted_ = wanted;
  requested_ = wanted;
  requests_ = 1;
  requestedAt_ = now;
  return wanted;
}

std::optional<WindowPoint> PlacementKeeper::landed(WindowPoint where, uint32_t now) {
  if (!wanted_) return std::nullopt;
  if (now - requestedAt_ > kSettleMs) {
    stop();
    return std::nullopt;
  }
  const int missX = where.x - wanted_->x, missY = where.y - wanted_->y;
  // In place: nothing to ask, but a window manager that frames the window late may still move it.
  if (missX == 0 && missY == 0) return std::nullopt;
  // Placed by the window manager's own rule: not asked again, though that may be only where it
  // puts a window before it reads the place asked for.
  if (std::abs(missX) > kLargestFrame || std::abs(missY) > kLargestFrame) return std::nullopt;
  if (requests_ >= kMostRequests) {
    stop();
    return std::nullopt;
  }
  // The first miss may be a frame the toolkit did not know yet and knows now: the same place
  // again. After that the window manager misses by its own rule: ask that much the other way.
  requested_ = requests_ == 1 ? *wanted_ : WindowPoint{requested_.x - missX, requested_.y - missY};
  ++requests_;
  requestedAt_ = now;
  return requested_;
}

}  // namespace torvane::platform
