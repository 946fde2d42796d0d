// Runs of dashes draw as one line: the stroke is carried over the glyphs' bearings and the
// spacing between cells, while every other glyph keeps its pixels.

#include "base/cp932.h"
#include "support/game_folder.h"
#include "support/scene_game.h"
#include "text/dash_join.h"

#include <gtest/gtest.h>

#include <string>

namespace torvane::text {
namespace {

using base::sjis;

// A 5 × 3 cell whose middle row holds a stroke with soft ends and a bearing on either side.
CellCoverage strokeCell() {
  CellCoverage cell{5, 3, {0, 0, 0, 0, 0,
                           0, 64, 255, 64, 0,
                           0, 0, 0, 0, 0}, {}, {}};
  return cell;
}

struct JoinCase {
  const char* name;
  DashJoin join;
  std::vector<uint8_t> middleRow;
};

void PrintTo(const JoinCase& test, std::ostream* out) { *out << test.name; }

class DashJoins : public ::testing::TestWithParam<JoinCase> {};

TEST_P(DashJoins, CarryTheStrokeToTheJoinedSidesOnly) {
  const CellCoverage joined = joinedDash(strokeCell(), GetParam().join);
  ASSERT_EQ(joined.height, 3);
  ASSERT_EQ(static_cast<size_t>(joined.width), GetParam().middleRow.size());
  for (int x = 0; x < joined.width; ++x) {
    EXPECT_EQ(joined.at(x, 0), 0) << "rows without a stroke stay empty, x " << x;
    EXPECT_EQ(joined.at(x, 1), GetParam().middleRow[static_cast<size_t>(x)]) << "x " << x;
  }
  EXPECT_EQ(joined.perByte.size(), joined.perByteSize()) << "ready for the blend";
}

INSTANTIATE_TEST_SUITE_P(
    Sides, DashJoins,
    ::testing::Values(JoinCase{"left", {true, false, 0}, {255, 255, 255, 64, 0}},
                      JoinCase{"right_with_the_gap", {false, true, 2}, {0, 64, 255, 255, 255, 255, 255}},
                      JoinCase{"both", {true, true, 1}, {255, 255, 255, 255, 255, 255}},
                      JoinCase{"right_without_gap", {false, true, 0}, {0, 64, 255, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DashJoin, OnlyHorizontalDashesJoinAndOnlyBesideDashes) {
  EXPECT_TRUE(joiningDashAt(sjis("―"), 0));
  EXPECT_TRUE(joiningDashAt(sjis("─"), 0));
  EXPECT_TRUE(joiningDashAt("\x81\x5C", 0));
  EXPECT_FALSE(joiningDashAt(sjis("ー"), 0)) << "the long vowel mark is a letter";
  EXPECT_FALSE(joiningDashAt(sjis("あ"), 0));
  EXPECT_FALSE(joiningDashAt("\x81", 0)) << "half a character";
  EXPECT_FALSE(dashJoinFor(false, true, true, 2).any());
  EXPECT_FALSE(dashJoinFor(true, false, false, 2).any()) << "a lone dash keeps its bearings";
  EXPECT_EQ(dashJoinFor(true, false, true, -3).rightGap, 0) << "overlapping cells need no bridge";
}

// The window: 26 × 26 cells 2 pixels apart from (20, 20), no shadow, over black.
constexpr int kLeft = 20, kTop = 20, kCell = 26, kPitch = 28;

testing::ScreenshotRun showLine(const std::string& utf8Line) {
  testing::GameFolder game;
  game.writeScript("0.txt", testing::gameScript("setwindow 20,20,20,4,26,26,2,2,0,0,0,#000000,0,0,639,479\n"
                                                "bg black,1\n" + utf8Line + "\nend\n"));
  return testing::runForScreenshot(game);
}

bool lit(const testing::PngImage& image, int x, int y) { return image.at(x, y) != testing::Rgb{0, 0, 0}; }

TEST(DashRun, ShowsOneLineAcrossTheSpacingWhileItsNeighboursKeepTheirPixels) {
  const testing::ScreenshotRun dashes = showLine("あ――あ");
  const testing::ScreenshotRun spaces = showLine("あ　　あ");
  const testing::ScreenshotRun lone = showLine("あ―　あ");
  ASSERT_EQ(dashes.result.status, 0) << dashes.result.standardError;
  ASSERT_EQ(spaces.result.status, 0) << spaces.result.standardError;
  ASSERT_EQ(lone.result.status, 0) << lone.result.standardError;
  const int firstDash = kLeft + kPitch;

  // The dash's row: the row of the lone dash's cell most lit at its middle.
  int row = -1;
  for (int y = kTop; y < kTop + kCell && row < 0; ++y)
    if (lit(lone.image, firstDash + kCell / 2, y)) row = y;
  ASSERT_GE(row, 0) << "the dash is drawn";
  int strokeStart = firstDash, strokeEnd = firstDash + kCell - 1;
  while (!lit(lone.image, strokeStart, row)) ++strokeStart;
  while (!lit(lone.image, strokeEnd, row)) --strokeEnd;
  EXPECT_GT(strokeStart, firstDash) << "a lone dash keeps its bearings";
  EXPECT_LT(strokeEnd, firstDash + kCell - 1);

  // From the first dash's stroke to the end of the second's, as the lone dash has them.
  for (int x = strokeStart; x <= strokeEnd + kPitch; ++x)
    EXPECT_TRUE(lit(dashes.image, x, row)) << "a gap in the run at x " << x;
  EXPECT_FALSE(lit(dashes.image, strokeStart - 1, row)) << "the run's ends keep their bearings";
  EXPECT_FALSE(lit(dashes.image, strokeEnd + kPitch + 1, row));

  // The first and last characters, and the spacing beside them, as without the dashes.
  for (int y = kTop; y < kTop + kCell; ++y)
    for (int x : {kLeft, kLeft + 3 * kPitch})
      for (int i = 0; i < kPitch; ++i)
        ASSERT_EQ(dashes.image.at(x + i, y), spaces.image.at(x + i, y)) << "at " << x + i << ", " << y;
}

TEST(DashRun, StringSpritesJoinTheirDashesToo) {
  testing::GameFolder game;
  game.writeScript("0.txt", testing::gameScript("bg black,1\nlsp 1,\":s/24,24,4;#ffffff――\",100,50\nprint 1\n"));
  const testing::ScreenshotRun run = testing::runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  int row = -1;
  for (int y = 50; y < 74 && row < 0; ++y)
    if (lit(run.image, 112, y)) row = y;
  ASSERT_GE(row, 0) << "the dash is drawn";
  for (int x = 112; x < 100 + 28 + 12; ++x) EXPECT_TRUE(lit(run.image, x, row)) << "a gap at x " << x;
}

}  // namespace
}  // namespace torvane::text
