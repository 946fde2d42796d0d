/*
 * Writes small BMP pictures into a game folder, works out the colours a blend must give, and runs
 * a game for its screenshot. The picture passes through a temporary PNG file that is decoded and
 * then deleted.
 */
#include "support/scene_game.h"

#include "support/picture_files.h"

namespace torvane::testing {

void writeBmp(GameFolder& game, const std::string& name, int width, int height,
              const std::function<uint32_t(int x, int y)>& pixel) {
  BmpOptions options;
  options.width = width;
  options.height = height;
  options.pixel = pixel;
  game.writeBytes(name, bmpFile(options));
}

void writeSolidBmp(GameFolder& game, const std::string& name, int width, int height, uint32_t rgb) {
  writeBmp(game, name, width, height, [rgb](int, int) { return rgb; });
}

Rgb rgbOf(uint32_t rgb) { return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)}; }

Rgb blend(const Rgb& source, const Rgb& destination, int alpha) {
  // Both products are cut to whole numbers before they are added, so blending a colour with itself
  // can darken it: 100 over 100 at alpha 128 gives 50 + 49 = 99.
  return {blendChannel(source.red, destination.red, alpha), blendChannel(source.green, destination.green, alpha),
          blendChannel(source.blue, destination.blue, alpha)};
}

ScreenshotRun runForScreenshot(const GameFolder& game, RunOptions options) {
  // The PNG goes beside the game folder, not into it, and carries the folder's name. It replaces a
  // screenshot path set by the caller.
  std::filesystem::path picture = game.path().parent_path() / (game.path().filename().string() + "-screen.png");
  options.screenshot = picture;
  ScreenshotRun run;
  run.result = runHeadless(game, options);
  std::error_code error;
  if (std::filesystem::exists(picture, error)) {
    run.image = readPng(picture);
    // Deleted so that a later run on the same folder can't pick up this picture.
    std::filesystem::remove(picture, error);
  }
  return run;
}

}  // namespace torvane::testing
