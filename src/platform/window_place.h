#pragma once
// Putting a window back where it was left. The place kept is that of the window's contents (what
// the desktop reports), but a window manager that frames the window may take a requested
// position for its frame's corner, and the toolkit learns the frame's size only once the window
// is on the screen: asked for the same place, such a window would open a title bar lower on
// every start. So each landing of a request is measured: after a first miss the same place is
// asked again (the frame is known by then), after a second one the next request makes up for
// the difference, a few times at most, and only while the difference is a frame's worth: a window
// manager that places windows itself (a tiling one, or one keeping them on the screen) is left
// to do so, and one that shows a window somewhere first and then where it was asked is followed. Plain arithmetic over positions and times, so that tests can play any window manager.

#include "platform/viewport.h"

#include <cstdint>
#include <optional>

namespace torvane::platform {

class PlacementKeeper {
 public:
  // The contents are wanted at `wanted`: gives the position to ask for (`wanted` itself).
  WindowPoint want(WindowPoint wanted, uint32_t now);
  // Where the contents landed (as the desktop reports it, after a request or on its own): gives
  // the position to ask for next, if one is worth asking.
  std::optional<WindowPoint> landed(WindowPoint where, uint32_t now);
  bool keeping() const { return wanted_.has_value(); }
  // The player or the program places the window from now on.
  void stop() { wanted_.reset(); }

  // A frame's side is far smaller than this; a larger difference is the window manager's choice.
  static constexpr int kLargestFrame = 100;
  // Requests for one place: the first, one after the frame became known, one making up for a
  // frame the toolkit never learnt, and one to spare.
  static constexpr int kMostRequests = 4;
  // A landing reported this long after the last request is the player's moving the window.
  static constexpr uint32_t kSettleMs = 2000;

 private:
  std::optional<WindowPoint> wanted_;
  WindowPoint requested_;
  int requests_ = 0;
  uint32_t requestedAt_ = 0;
};

}  // namespace torvane::platform
