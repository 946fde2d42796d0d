// The picture's place in a window of any size, and mouse positions mapped back to game pixels.

#include "platform/viewport.h"

#include <gtest/gtest.h>

namespace torvane::platform {
namespace {

struct FitCase {
  const char* name;
  int windowWidth, windowHeight, gameWidth, gameHeight;
  Viewport expected;
};

void PrintTo(const FitCase& test, std::ostream* out) { *out << test.name; }

class FitViewport : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitViewport, KeepsAspectRatioAndCentres) {
  const FitCase& test = GetParam();
  Viewport viewport = fitViewport(test.windowWidth, test.windowHeight, test.gameWidth, test.gameHeight);
  EXPECT_EQ(viewport.x, test.expected.x);
  EXPECT_EQ(viewport.y, test.expected.y);
  EXPECT_EQ(viewport.width, test.expected.width);
  EXPECT_EQ(viewport.height, test.expected.height);
  EXPECT_EQ(viewport.integerScale, test.expected.integerScale);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitViewport,
    ::testing::Values(FitCase{"same_size", 640, 480, 640, 480, {0, 0, 640, 480, true}},
                      FitCase{"double", 1280, 960, 640, 480, {0, 0, 1280, 960, true}},
                      // A 16:9 desktop: bars left and right.
                      FitCase{"wide_screen_pillarbox", 1920, 1080, 640, 480, {240, 0, 1440, 1080, false}},
                      FitCase{"tall_window_letterbox", 640, 800, 640, 480, {0, 160, 640, 480, true}},
                      // Three times the game fits exactly on the height, with bars at the sides.
                      FitCase{"integer_with_bars", 2000, 1440, 640, 480, {40, 0, 1920, 1440, true}},
                      FitCase{"one_pixel_wider_still_integer", 1281, 960, 640, 480, {0, 0, 1280, 960, true}},
                      FitCase{"odd_bar_rounds_down", 641, 481, 640, 480, {0, 0, 641, 480, false}},
                      FitCase{"shrunk_below_game", 320, 300, 640, 480, {0, 30, 320, 240, false}},
                      FitCase{"mode800_maximised", 1920, 1053, 800, 600, {258, 0, 1404, 1053, false}},
                      FitCase{"minimised_window_is_empty", 0, 0, 640, 480, {0, 0, 0, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MapCase {
  const char* name;
  int windowX, windowY;
  GamePoint expected;
};

void PrintTo(const MapCase& test, std::ostream* out) { *out << test.name; }

class MapToGame : public ::testing::TestWithParam<MapCase> {};

// A 640 × 480 game in a 1920 × 1080 window: 2.25 times, bars of 240 pixels left and right.
TEST_P(MapToGame, ScalesAndClampsIntoGameArea) {
  const MapCase& test = GetParam();
  Viewport viewport = fitViewport(1920, 1080, 640, 480);
  GamePoint point = windowToGame(viewport, 640, 480, test.windowX, test.windowY);
  EXPECT_EQ(point.x, test.expected.x);
  EXPECT_EQ(point.y, test.expected.y);
}

INSTANTIATE_TEST_SUITE_P(Positions, MapToGame,
                         ::testing::Values(MapCase{"top_left_of_picture", 240, 0, {0, 0}},
                                           MapCase{"bottom_right_of_picture", 1679, 1079, {639, 479}},
                                           MapCase{"middle", 960, 540, {320, 240}},
                                           // 9 window pixels make 4 game pixels.
                                           MapCase{"inside_a_scaled_pixel", 240 + 8, 8, {3, 3}},
                                           MapCase{"next_scaled_pixel", 240 + 9, 9, {4, 4}},
                                           MapCase{"left_bar_clamps", 100, 500, {0, 222}},
                                           MapCase{"pixel_just_left_of_picture", 239, 500, {0, 222}},
                                           MapCase{"right_bar_clamps", 1900, 500, {639, 222}},
                                           MapCase{"outside_window_while_dragging", -50, 2000, {0, 479}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapToGame, IntegerScaleMapsEveryWindowPixelToItsBlock) {
  Viewport viewport = fitViewport(1920, 1440, 640, 480);
  for (int windowX = 0; windowX < 1920; ++windowX)
    ASSERT_EQ(windowToGame(viewport, 640, 480, windowX, 0).x, windowX / 3) << windowX;
}

TEST(MapToGame, EmptyViewportGivesTheOrigin) {
  GamePoint point = windowToGame(fitViewport(0, 0, 640, 480), 640, 480, 10, 10);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);
}

TEST(FittingScale, ReducesTheWantedFactorToWhatFits) {
  EXPECT_EQ(fittingScale(2, 1920, 1080, 640, 480), 2);
  EXPECT_EQ(fittingScale(3, 1920, 1080, 640, 480), 2);  // 1440 rows do not fit in 1080
  EXPECT_EQ(fittingScale(4, 1024, 768, 800, 600), 1);
  EXPECT_EQ(fittingScale(3, 300, 200, 640, 480), 1);    // never below the game size itself
}

}  // namespace
}  // namespace torvane::platform
