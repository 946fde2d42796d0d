// What the window shows while a movie is open: paint requests leave it alone while a movie
// holds the script, and an asynchronous movie's picture stays above every repaint.

#include "engine/engine.h"
#include "graphics/screen.h"
#include "host/window_proc.h"
#include "platform/headless/headless_platform.h"
#include "script/dispatcher.h"
#include "support/game_folder.h"
#include "support/movie_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace torvane::testing {
namespace {

struct WindowOverMovie : ::testing::Test {
  WindowOverMovie() : platform({}, platform::TimeLimit(std::nullopt)), engine(platform, game.path()) {
    engine.host.tempFolder = temporary.path();
    graphics::createScreenSurfaces(engine);
    std::fill(engine.screenSurface.pixels.begin(), engine.screenSurface.pixels.end(), uint8_t{255});
  }
  void paint() {
    platform::Message message;
    message.kind = platform::MessageKind::Paint;
    host::windowProc(engine, message);
  }
  // Blue, green, red of a pixel of what the window shows, top row 0.
  std::array<int, 3> shown(int x, int y) {
    const uint8_t* pixel = engine.graphics.windowContents.rowFromTop(y) + x * 3;
    return {pixel[0], pixel[1], pixel[2]};
  }
  void command(const std::string& name, const std::string& arguments) {
    engine.script.buffer = arguments + "\n";
    engine.script.forgetResolvedStatements();  // a new script text, as a load gives
    engine.script.cursor = 0;
    script::dispatchCommand(engine, name, script::Phase::Game);
  }

  GameFolder game;
  GameFolder temporary;
  platform::HeadlessPlatform platform;
  Engine engine;
};

TEST_F(WindowOverMovie, PaintLeavesTheWindowWhileAMovieHoldsTheScript) {
  for (bool graph : {false, true}) {
    std::fill(engine.graphics.windowContents.pixels.begin(), engine.graphics.windowContents.pixels.end(), uint8_t{0});
    if (graph)
      engine.movie.movieGraphOpen = true;
    else
      engine.movie.moviePlaying = true;
    paint();
    EXPECT_EQ(shown(5, 5), (std::array<int, 3>{0, 0, 0})) << graph;
    engine.movie.movieAsync = true;
    paint();
    EXPECT_EQ(shown(5, 5), (std::array<int, 3>{255, 255, 255})) << graph;
    engine.movie.moviePlaying = engine.movie.movieGraphOpen = engine.movie.movieAsync = false;
  }
}

TEST_F(WindowOverMovie, AsynchronousPictureStaysAboveARepaint) {
  writeMovie(game, "op.mpg", {.colours = {"0x0000ff"}, .sound = false});
  command("movie", "\"op.mpg\",pos,10,10,100,100,async");
  graphics::paintWindow(engine);
  std::array<int, 3> inside = shown(50, 50);
  EXPECT_GT(inside[0], 240);
  EXPECT_LT(inside[2], 16);
  EXPECT_EQ(shown(5, 5), (std::array<int, 3>{255, 255, 255}));
  command("movie", "stop");
  EXPECT_EQ(shown(50, 50), (std::array<int, 3>{255, 255, 255}));
}

}  // namespace
}  // namespace torvane::testing
