#pragma once
// Where the game picture sits in a window of any size: scaled with its aspect ratio kept and
// centred between black bars, and how a window position maps back to a game pixel. Plain
// arithmetic, so that it is the same for every backend and can be tested without a display.

#include <cstdint>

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

// The largest whole factor, at most `wanted` and at least 1, by which the game fits the area.
int fittingScale(int wanted, int areaWidth, int areaHeight, int gameWidth, int gameHeight);

struct Size {
  int width = 0;
  int height = 0;
};

struct WindowPoint {
  int x = 0;
  int y = 0;
};

// Where the menu strip goes: above the picture in a window, so that the game keeps its full size;
// over it in full screen, where the picture stays centred on the screen and the bar comes over
// its top only while it is wanted.
enum class StripPlace { AbovePicture, OverPicture };

// A window as the display draws it: its size in window coordinates (those of mouse positions)
// and in pixels (the drawable, larger on a high-density screen), with the menu strip on top and
// the game picture fitted into the pixels below it (or under it).
class Presentation {
 public:
  // `stripHeight` is in window coordinates (0 without a menu strip).
  Presentation(Size window, Size drawable, Size game, int stripHeight, StripPlace place = StripPlace::AbovePicture);

  // Where the picture goes, in drawable pixels.
  const Viewport& picture() const { return picture_; }
  int stripPixels() const { return stripPixels_; }
  // The whole factor the game is scaled by (drawn with nearest pixels), 0 when there is none.
  int wholeScale() const { return picture_.integerScale ? picture_.width / game_.width : 0; }

  // The game pixel under a mouse position (the middle of its window coordinate); positions on the
  // strip, the bars or outside the window clamp to the nearest edge of the game area.
  GamePoint toGame(int windowX, int windowY) const;
  // The window position over a game pixel's top-left corner, and over its middle (which maps
  // back to the same pixel wherever the picture is at least the game's size).
  WindowPoint cornerOf(int gameX, int gameY) const;
  WindowPoint middleOf(int gameX, int gameY) const;

 private:
  // `halfX`, `halfY` in half game pixels.
  WindowPoint toWindow(int64_t halfX, int64_t halfY) const;

  Size window_;
  Size drawable_;
  Size game_;
  int stripPixels_ = 0;
  Viewport picture_;
};

}  // namespace torvane::platform
