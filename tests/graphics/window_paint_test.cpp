// What a repaint hands to the window: the smallest rectangle where the picture changed, nothing
// when it did not, and the window's copy equal to the screen afterwards.

#include "engine/engine.h"
#include "graphics/screen.h"
#include "platform/headless/headless_platform.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace torvane::testing {
namespace {

// Each case writes single bytes into a fresh screen surface, paints the window once and compares
// the area that reached present with the expected one. The recording platform keeps one entry per
// call, so no call at all can be told from a call without an area. The window's copy is then
// compared with the screen.
class RecordingPlatform : public platform::HeadlessPlatform {
 public:
  RecordingPlatform() : HeadlessPlatform({}, platform::TimeLimit(std::nullopt)) {}
  void present(const platform::FrameView& frame) override { presented.push_back(frame.changed); }
  std::vector<std::optional<platform::FrameArea>> presented;
};

struct Change {
  int x, y, byte;  // byte 0–2: blue, green, red
};

struct PaintCase {
  const char* name;
  std::vector<Change> changes;
  std::optional<platform::FrameArea> expected;  // none: nothing is presented
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const PaintCase& test, std::ostream* out) { *out << test.name; }

class WindowPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(WindowPaint, HandsOnTheRectangleThatChanged) {
  GameFolder game;
  RecordingPlatform platform;
  Engine engine(platform, game.path());
  graphics::createScreenSurfaces(engine);
  graphics::Surface& screen = engine.screenSurface;
  // A pixel takes three bytes, so {639, 479, 2} writes byte 639 * 3 + 2 = 1919 of the bottom row.
  // 0x80 must differ from the byte already there, or there would be no change to find.
  for (const Change& change : GetParam().changes) screen.rowFromTop(change.y)[change.x * 3 + change.byte] = 0x80;
  graphics::paintWindow(engine);
  if (GetParam().expected) {
    ASSERT_EQ(platform.presented.size(), 1u);
    ASSERT_TRUE(platform.presented[0]);
    const platform::FrameArea& area = *platform.presented[0];
    const platform::FrameArea& expected = *GetParam().expected;
    // Right and bottom are inclusive. For pixels_far_apart, x of 10, 3, 600 and y of 5, 20, 12
    // give 3, 5, 600, 20.
    EXPECT_EQ((std::vector<int>{area.left, area.top, area.right, area.bottom}),
              (std::vector<int>{expected.left, expected.top, expected.right, expected.bottom}));
  } else {
    EXPECT_TRUE(platform.presented.empty());
  }
  EXPECT_EQ(engine.graphics.windowContents.pixels, screen.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, WindowPaint,
    ::testing::Values(PaintCase{"nothing_changed", {}, std::nullopt},
                      PaintCase{"first_pixel", {{0, 0, 0}}, platform::FrameArea{0, 0, 0, 0}},
                      PaintCase{"last_pixel", {{639, 479, 2}}, platform::FrameArea{639, 479, 639, 479}},
                      PaintCase{"only_the_green_byte", {{7, 7, 1}}, platform::FrameArea{7, 7, 7, 7}},
                      PaintCase{"pixels_far_apart", {{10, 5, 0}, {3, 20, 2}, {600, 12, 1}},
                                platform::FrameArea{3, 5, 600, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane::testing
