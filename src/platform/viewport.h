#pragma once
// Where the game picture sits in a window of any size: scaled with its aspect ratio kept and
// centred between black bars, and how a window position maps back to a game pixel. Plain
// arithmetic, so that it is the same for every backend and can be tested without a display.

namespace torvane::platform {

struct Viewport {
  int x = 0;  // top-left corner of the picture in the window
  int y = 0;
  int width = 0;
  int height = 0;
  // The picture is the game size times a whole number: sharp pixels need no smoothing.
  bool integerScale = false;
};

struct GamePoint {
  int x = 0;
  int y = 0;
};

// The largest picture of the game's aspect ratio that fits the window, centred. An empty
// window (minimised) gives an empty viewport.
Viewport fitViewport(int windowWidth, int windowHeight, int gameWidth, int gameHeight);

// The game pixel under a window position; positions on the bars or outside the window clamp
// to the nearest edge of the game area.
GamePoint windowToGame(const Viewport& viewport, int gameWidth, int gameHeight, int windowX, int windowY);

// The largest whole factor, at most `wanted` and at least 1, by which the game fits the area.
int fittingScale(int wanted, int areaWidth, int areaHeight, int gameWidth, int gameHeight);

}  // namespace torvane::platform
