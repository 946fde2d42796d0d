#pragma once
// An Engine over a temporary game folder for loading pictures through the image loader, with
// what the loader wrote on standard error and the error it ended with.

#include "base/cp932.h"
#include "engine/engine.h"
#include "graphics/surface.h"
#include "graphics/image_loader.h"
#include "platform/headless/headless_platform.h"
#include "script/error.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace torvane::testing {

class PictureLoader : public ::testing::Test {
 public:
  GameFolder game;
  platform::HeadlessPlatform platform{{}, platform::TimeLimit{}};
  Engine engine{platform, game.path()};
  graphics::Surface surface;
  std::string standardError;  // UTF-8, of the last load
  std::string error;          // "TITLE: MESSAGE" in UTF-8, empty when the last load ended without one

  // Loads the specification into `surface`; whether it holds an image.
  bool load(const std::string& specification) {
    ::testing::internal::CaptureStderr();
    error.clear();
    bool loaded = false;
    try {
      loaded = graphics::load_image(engine, surface, base::sjis(specification));
    } catch (const script::ScriptError& failure) {
      error = base::sjisToUtf8(failure.title) + ": " + base::sjisToUtf8(failure.message);
    }
    standardError = ::testing::internal::GetCapturedStderr();
    return loaded;
  }
  // 0xRRGGBB of the pixel at (x, y), y = 0 the top row.
  uint32_t rgbAt(int x, int y) const {
    uint8_t bgr[3];
    graphics::pixelColour(surface, x, y, bgr);
    return static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]);
  }
};

}  // namespace torvane::testing
