#include "platform/viewport.h"

#include <algorithm>
#include <cstdint>

namespace torvane::platform {
namespace {

// One axis: window offset and picture size -> game coordinate, clamped into [0, gameSize).
int toGame(int position, int offset, int pictureSize, int gameSize) {
  if (pictureSize <= 0 || gameSize <= 0) return 0;
  int64_t inside = static_cast<int64_t>(position) - offset;
  // Floor division, so that the pixel left of the picture does not round to column 0 from -1.
  int64_t scaled = inside * gameSize;
  int64_t game = scaled >= 0 ? scaled / pictureSize : -((-scaled + pictureSize - 1) / pictureSize);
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

GamePoint windowToGame(const Viewport& viewport, int gameWidth, int gameHeight, int windowX, int windowY) {
  return {toGame(windowX, viewport.x, viewport.width, gameWidth),
          toGame(windowY, viewport.y, viewport.height, gameHeight)};
}

int fittingScale(int wanted, int areaWidth, int areaHeight, int gameWidth, int gameHeight) {
  if (gameWidth <= 0 || gameHeight <= 0) return 1;
  int fits = std::min(areaWidth / gameWidth, areaHeight / gameHeight);
  return std::max(1, std::min(wanted, fits));
}

}  // namespace torvane::platform
