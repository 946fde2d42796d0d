#include "platform/viewport.h"

#include <algorithm>
#include <cstdint>

namespace torvane::platform {
namespace {

// Floor of numerator / denominator (denominator > 0), for positions left of or above the window.
int64_t floorDivide(int64_t numerator, int64_t denominator) {
  return numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
}

// One axis of a mouse position: the middle of the window coordinate, taken to drawable pixels
// (`pixelSize` of them over `windowSize` coordinates), into the picture at `offset`, `pictureSize`
// pixels for `gameSize` game pixels; clamped into the game. Exact, in one division.
int toGameAxis(int position, int windowSize, int pixelSize, int offset, int pictureSize, int gameSize) {
  if (windowSize <= 0 || pictureSize <= 0 || gameSize <= 0) return 0;
  const int64_t twiceWindow = 2 * int64_t{windowSize};
  const int64_t inPicture = (2 * int64_t{position} + 1) * pixelSize - twiceWindow * offset;
  const int64_t game = floorDivide(inPicture * gameSize, twiceWindow * pictureSize);
  return static_cast<int>(std::clamp<int64_t>(game, 0, gameSize - 1));
}

}  // namespace

Viewport fitViewport(int windowWidth, int windowHeight, int gameWidth, int gameHeight) {
  Viewport viewport;
  if (windowWidth <= 0 || windowHeight <= 0 || gameWidth <= 0 || gameHeight <= 0) return viewport;
  // Compare the aspect ratios exactly: window W/H against game w/h.
  int64_t widthLimited = static_cast<int64_t>(windowWidth) * gameHeight;
  int64_t heightLimited = static_cast<int64_t>(windowHeight) * gameWidth;
  if (widthLimited <= heightLimited) {
    viewport.width = windowWidth;
    viewport.height = static_cast<int>(widthLimited / gameWidth);
  } else {
    viewport.height = windowHeight;
    viewport.width = static_cast<int>(heightLimited / gameHeight);
  }
  viewport.x = (windowWidth - viewport.width) / 2;
  viewport.y = (windowHeight - viewport.height) / 2;
  viewport.integerScale = viewport.width % gameWidth == 0 && viewport.height % gameHeight == 0 &&
                          viewport.width / gameWidth == viewport.height / gameHeight;
  return viewport;
}

int fittingScale(int wanted, int areaWidth, int areaHeight, int gameWidth, int gameHeight) {
  if (gameWidth <= 0 || gameHeight <= 0) return 1;
  int fits = std::min(areaWidth / gameWidth, areaHeight / gameHeight);
  return std::max(1, std::min(wanted, fits));
}

Presentation::Presentation(Size window, Size drawable, Size game, int stripHeight, StripPlace place)
    : window_(window), drawable_(drawable), game_(game) {
  if (window.height > 0)
    stripPixels_ = static_cast<int>((2 * int64_t{stripHeight} * drawable.height + window.height) / (2 * int64_t{window.height}));
  const int reserved = place == StripPlace::AbovePicture ? stripPixels_ : 0;
  picture_ = fitViewport(drawable.width, std::max(0, drawable.height - reserved), game.width, game.height);
  picture_.y += reserved;
}

GamePoint Presentation::toGame(int windowX, int windowY) const {
  return {toGameAxis(windowX, window_.width, drawable_.width, picture_.x, picture_.width, game_.width),
          toGameAxis(windowY, window_.height, drawable_.height, picture_.y, picture_.height, game_.height)};
}

WindowPoint Presentation::cornerOf(int gameX, int gameY) const { return toWindow(2 * int64_t{gameX}, 2 * int64_t{gameY}); }

WindowPoint Presentation::middleOf(int gameX, int gameY) const {
  return toWindow(2 * int64_t{gameX} + 1, 2 * int64_t{gameY} + 1);
}

WindowPoint Presentation::toWindow(int64_t halfX, int64_t halfY) const {
  if (game_.width <= 0 || game_.height <= 0 || drawable_.width <= 0 || drawable_.height <= 0) return {};
  // pixel = offset + half × size / (2 × game), window = pixel × window / drawable, in one division.
  auto axis = [](int64_t half, int offset, int pictureSize, int gameSize, int windowSize, int pixelSize) {
    const int64_t twiceGame = 2 * int64_t{gameSize};
    return static_cast<int>(
        floorDivide((offset * twiceGame + half * pictureSize) * windowSize, twiceGame * pixelSize));
  };
  return {axis(halfX, picture_.x, picture_.width, game_.width, window_.width, drawable_.width),
          axis(halfY, picture_.y, picture_.height, game_.height, window_.height, drawable_.height)};
}

}  // namespace torvane::platform
