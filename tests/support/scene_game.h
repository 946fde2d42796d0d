#pragma once
// Game folders with small BMP pictures, runs that end in a screenshot, and the MulTable
// arithmetic the expected pixels are worked out with.

#include "support/game_folder.h"
#include "support/png_image.h"

#include <cstdint>
#include <functional>
#include <string>

namespace torvane::testing {

// A 24-bit BMP; pixel(x, y) gives 0xRRGGBB with y = 0 the top row.
void writeBmp(GameFolder& game, const std::string& name, int width, int height,
              const std::function<uint32_t(int x, int y)>& pixel);
void writeSolidBmp(GameFolder& game, const std::string& name, int width, int height, uint32_t rgb);

Rgb rgbOf(uint32_t rgb);

// T[a][b] of the MulTable, written out.
constexpr int mul(int a, int b) { return a * b / 255; }
// A whole-image alpha blend of one channel: T[s][alpha] + T[d][255 - alpha].
constexpr int blendChannel(int source, int destination, int alpha) {
  return mul(source, alpha) + mul(destination, 255 - alpha);
}
Rgb blend(const Rgb& source, const Rgb& destination, int alpha);

struct ScreenshotRun {
  RunResult result;
  PngImage image;  // empty when the run wrote no screenshot
};

// Runs headless with --screenshot (and the given options) and reads the picture.
ScreenshotRun runForScreenshot(const GameFolder& game, RunOptions options = {});

}  // namespace torvane::testing
