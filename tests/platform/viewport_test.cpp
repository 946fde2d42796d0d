// The picture's place in a window of any size, and mouse positions mapped back to game pixels.

#include "platform/viewport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace torvane::platform {
namespace {

// Checks how a game picture is fitted into a window and how positions are carried between window
// and game. fitViewport gives the largest centred rectangle of the game's proportions, and
// fittingScale lowers a wanted whole factor until the window fits. Presentation combines the
// window's size in coordinates, its drawable size in pixels, the game's size and a menu strip on
// top; toGame maps a mouse position back through that layout, while middleOf and cornerOf go the
// other way. Most checks are tables of sizes with expected numbers worked out by hand.
struct FitCase {
  const char* name;
  int windowWidth, windowHeight, gameWidth, gameHeight;
  Viewport expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of raw
// bytes.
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

// The tighter side sets the scale: 1920 × 1053 for 800 × 600 gives 1053 / 600 = 1.755, so the
// width is 1404 and the left bar (1920 - 1404) / 2 = 258. For 641 × 481 the width is tighter, and
// 480.75 rows round to 481. A spare pixel goes to the right or bottom, as 1281 - 1280 leaves a
// left bar of 0. An integer scale needs an exact whole factor, and an empty window gives an empty
// viewport.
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
  // Window and drawable are the same size and there is no strip, so only the scale and the side
  // bars take part.
  const Presentation shown({1920, 1080}, {1920, 1080}, {640, 480}, 0);
  GamePoint point = shown.toGame(test.windowX, test.windowY);
  EXPECT_EQ(point.x, test.expected.x);
  EXPECT_EQ(point.y, test.expected.y);
}

// The bar is taken off, the rest divided by 2.25 and rounded down: 8 / 2.25 = 3.56 gives 3, while
// 9 / 2.25 gives 4. Row 500 becomes 222. Positions in the bars or outside the window clamp to the
// nearest edge, so the result is a valid game pixel, from 0 to 639 and 0 to 479.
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

// At three times the size, columns 0 to 2 belong to game column 0 and column 1919 to 639; a
// rounding slip at a block's edge would show here.
TEST(MapToGame, IntegerScaleMapsEveryWindowPixelToItsBlock) {
  const Presentation shown({1920, 1440}, {1920, 1440}, {640, 480}, 0);
  for (int windowX = 0; windowX < 1920; ++windowX) ASSERT_EQ(shown.toGame(windowX, 0).x, windowX / 3) << windowX;
}

// An empty picture has no scale to divide by, so the position asked for does not matter.
TEST(MapToGame, EmptyViewportGivesTheOrigin) {
  GamePoint point = Presentation({0, 0}, {0, 0}, {640, 480}, 0).toGame(10, 10);
  EXPECT_EQ(point.x, 0);
  EXPECT_EQ(point.y, 0);
}

TEST(FittingScale, ReducesTheWantedFactorToWhatFits) {
  EXPECT_EQ(fittingScale(2, 1920, 1080, 640, 480), 2);
  EXPECT_EQ(fittingScale(3, 1920, 1080, 640, 480), 2);  // 1440 rows do not fit in 1080
  // Twice 800 × 600 would need 1600 columns, so only the factor 1 is left.
  EXPECT_EQ(fittingScale(4, 1024, 768, 800, 600), 1);
  EXPECT_EQ(fittingScale(3, 300, 200, 640, 480), 1);    // never below the game size itself
}

}  // namespace
}  // namespace torvane::platform

namespace torvane::platform {
namespace {

struct PresentationCase {
  const char* name;
  // The window is in the coordinates that mouse positions use, the drawable in real pixels; their
  // ratio is the screen's density.
  Size window, drawable, game;
  int strip;  // window coordinates
  // In drawable pixels, with y counted from the top of the window, so it includes the strip.
  Viewport picture;
  int stripPixels;
  // Drawable pixels for one game pixel, or 0 when that is not a whole number or nothing is shown.
  int wholeScale;
};

void PrintTo(const PresentationCase& test, std::ostream* out) { *out << test.name; }

class PresentationLayout : public ::testing::TestWithParam<PresentationCase> {};

TEST_P(PresentationLayout, PlacesStripAndPictureInDrawablePixels) {
  const PresentationCase& test = GetParam();
  const Presentation shown(test.window, test.drawable, test.game, test.strip);
  EXPECT_EQ(shown.stripPixels(), test.stripPixels);
  EXPECT_EQ(shown.picture().x, test.picture.x);
  EXPECT_EQ(shown.picture().y, test.picture.y);
  EXPECT_EQ(shown.picture().width, test.picture.width);
  EXPECT_EQ(shown.picture().height, test.picture.height);
  EXPECT_EQ(shown.wholeScale(), test.wholeScale);
}

// The strip is scaled by density alone, and the picture gets the rows below it. In
// "strip_and_both_doublings" the density is 2, so the strip takes 40 of 1960 pixels; the remaining
// 1920 are 4 times 480. In "non_integer_window" 700 rows give a width of 933 and a left bar of 33,
// both rounded down. A minimised window has no strip either.
INSTANTIATE_TEST_SUITE_P(
    Windows, PresentationLayout,
    ::testing::Values(
        PresentationCase{"one_to_one", {640, 480}, {640, 480}, {640, 480}, 0, {0, 0, 640, 480}, 0, 1},
        PresentationCase{"window_twice_the_game", {1280, 960}, {1280, 960}, {640, 480}, 0, {0, 0, 1280, 960}, 0, 2},
        // A screen of double density: the same window coordinates hold twice the pixels.
        PresentationCase{"high_density_doubles", {640, 480}, {1280, 960}, {640, 480}, 0, {0, 0, 1280, 960}, 0, 2},
        PresentationCase{"menu_strip_at_one", {640, 500}, {640, 500}, {640, 480}, 20, {0, 20, 640, 480}, 20, 1},
        PresentationCase{"menu_strip_at_high_density", {640, 500}, {1280, 1000}, {640, 480}, 20,
                         {0, 40, 1280, 960}, 40, 2},
        PresentationCase{"menu_strip_window_scale_two", {1280, 980}, {1280, 980}, {640, 480}, 20,
                         {0, 20, 1280, 960}, 20, 2},
        PresentationCase{"strip_and_both_doublings", {1280, 980}, {2560, 1960}, {640, 480}, 20,
                         {0, 40, 2560, 1920}, 40, 4},
        // One and a half pixels a coordinate: a 30-pixel strip, 1.5 times the game, smoothed.
        PresentationCase{"fractional_density", {640, 500}, {960, 750}, {640, 480}, 20, {0, 30, 960, 720}, 30, 0},
        PresentationCase{"non_integer_window", {1000, 700}, {1000, 700}, {640, 480}, 0, {33, 0, 933, 700}, 0, 0},
        PresentationCase{"pillarbox_full_screen", {1920, 1080}, {1920, 1080}, {640, 480}, 0, {240, 0, 1440, 1080}, 0,
                         0},
        PresentationCase{"letterbox_tall_window", {640, 900}, {1280, 1800}, {640, 480}, 0, {0, 420, 1280, 960}, 0, 2},
        // A 4K screen at double density in full screen: 2160 rows are 3.6 times 600, pillarboxed.
        PresentationCase{"uhd_full_screen", {1920, 1080}, {3840, 2160}, {800, 600}, 0, {480, 0, 2880, 2160}, 0, 0},
        PresentationCase{"minimised", {0, 0}, {0, 0}, {640, 480}, 20, {0, 0, 0, 0}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Full screen: the bar comes over the top of the picture, which stays centred on the screen with
// as much black above it as below (and the same on either side).
struct FullScreenCase {
  const char* name;
  Size screen, drawable, game;
  Viewport picture;
};

void PrintTo(const FullScreenCase& test, std::ostream* out) { *out << test.name; }

class FullScreenLayout : public ::testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreenLayout, CentresThePictureUnderTheStrip) {
  const FullScreenCase& test = GetParam();
  const Presentation shown(test.screen, test.drawable, test.game, 20, StripPlace::OverPicture);
  const Viewport& picture = shown.picture();
  EXPECT_EQ(picture.x, test.picture.x);
  EXPECT_EQ(picture.y, test.picture.y);
  EXPECT_EQ(picture.width, test.picture.width);
  EXPECT_EQ(picture.height, test.picture.height);
  const int above = picture.y, below = test.drawable.height - picture.y - picture.height;
  const int left = picture.x, right = test.drawable.width - picture.x - picture.width;
  EXPECT_LE(std::abs(above - below), 1) << above << " above, " << below << " below";
  EXPECT_LE(std::abs(left - right), 1) << left << " left, " << right << " right";
  EXPECT_EQ(shown.stripPixels(), 20 * test.drawable.height / test.screen.height) << "the bar keeps its height";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FullScreenLayout,
    ::testing::Values(
        FullScreenCase{"five_four_screen_twice_the_game", {1280, 1024}, {1280, 1024}, {640, 480}, {0, 32, 1280, 960}},
        FullScreenCase{"wide_screen_pillarboxed", {1920, 1080}, {1920, 1080}, {640, 480}, {240, 0, 1440, 1080}},
        FullScreenCase{"game_the_screen_size", {800, 600}, {800, 600}, {800, 600}, {0, 0, 800, 600}},
        FullScreenCase{"odd_black_rows", {1280, 1023}, {1280, 1023}, {640, 480}, {0, 31, 1280, 960}},
        FullScreenCase{"high_density_screen", {1280, 1024}, {2560, 2048}, {640, 480}, {0, 64, 2560, 1920}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullScreenLayout, PointerOnTheTopRowsOfThePictureReadsTheGameRows) {
  // The strip is over the picture, so the window's top rows below the black are game row 0 on.
  const Presentation shown({1280, 1024}, {1280, 1024}, {640, 480}, 20, StripPlace::OverPicture);
  EXPECT_EQ(shown.toGame(0, 32).y, 0);
  EXPECT_EQ(shown.toGame(0, 71).y, 19);
  EXPECT_EQ(shown.toGame(639, 512).y, 240);
  EXPECT_EQ(shown.toGame(0, 5).y, 0) << "the black above clamps to the first row";
}

struct PointerCase {
  const char* name;
  int windowX, windowY;
  GamePoint expected;
};

void PrintTo(const PointerCase& test, std::ostream* out) { *out << test.name; }

class HighDensityPointer : public ::testing::TestWithParam<PointerCase> {};

// A 640 × 480 game with the menu strip in a window of 640 × 500 coordinates drawn with
// 1280 × 1000 pixels: mouse positions come in coordinates, one per game pixel.
TEST_P(HighDensityPointer, MapsCoordinatesThroughThePixels) {
  const PointerCase& test = GetParam();
  const Presentation shown({640, 500}, {1280, 1000}, {640, 480}, 20);
  const GamePoint point = shown.toGame(test.windowX, test.windowY);
  EXPECT_EQ(point.x, test.expected.x);
  EXPECT_EQ(point.y, test.expected.y);
}

// "middle" is pixel (640, 520) on the drawable; less the 40 strip pixels and halved, that is (320,
// 240). A position on the strip lies above the picture and clamps to row 0.
INSTANTIATE_TEST_SUITE_P(Positions, HighDensityPointer,
                         ::testing::Values(PointerCase{"first_row_below_strip", 0, 20, {0, 0}},
                                           PointerCase{"middle", 320, 260, {320, 240}},
                                           PointerCase{"last_pixel", 639, 499, {639, 479}},
                                           PointerCase{"on_the_strip_clamps", 100, 5, {100, 0}},
                                           PointerCase{"outside_while_dragging", 700, -40, {639, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Warping the pointer to a game pixel (the keys' highlight) and reading it back gives that pixel,
// for every pixel, at every density and with the picture offset by bars and the strip.
TEST(Presentation, PointerPutOnAGamePixelReadsBackAsIt) {
  // In these layouts a game pixel covers at least one window coordinate in both directions. In a
  // smaller window, neighbouring pixels would share a coordinate and could not all read back.
  const struct {
    Size window, drawable;
    int strip;
  } layouts[] = {{{640, 480}, {640, 480}, 0},    {{640, 500}, {1280, 1000}, 20}, {{640, 500}, {960, 750}, 20},
                 {{1000, 700}, {1000, 700}, 20}, {{1920, 1080}, {3840, 2160}, 0}, {{700, 1000}, {1400, 2000}, 20}};
  for (const auto& layout : layouts) {
    const Presentation shown(layout.window, layout.drawable, {640, 480}, layout.strip);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // The middle, not the corner, leaves room for rounding to whole coordinates at fractional
        // scales.
        const WindowPoint window = shown.middleOf(x, y);
        const GamePoint back = shown.toGame(window.x, window.y);
        ASSERT_TRUE(back.x == x && back.y == y)
            << layout.window.width << "x" << layout.window.height << " pixel " << x << "," << y << " came back as "
            << back.x << "," << back.y;
      }
  }
}

TEST(Presentation, GameRectangleCornersInWindowCoordinates) {
  // The text field's rectangle, for the input method: at double density with the strip.
  const Presentation shown({640, 500}, {1280, 1000}, {640, 480}, 20);
  // Row 200 is drawable row 200 × 2 + 40 = 440, which is coordinate 220; row 232 gives 504 and so
  // 252. Columns have no offset and come back unchanged.
  const WindowPoint topLeft = shown.cornerOf(100, 200);
  const WindowPoint bottomRight = shown.cornerOf(300, 232);
  EXPECT_EQ(topLeft.x, 100);
  EXPECT_EQ(topLeft.y, 220);
  EXPECT_EQ(bottomRight.x, 300);
  EXPECT_EQ(bottomRight.y, 252);
}

}  // namespace
}  // namespace torvane::platform
