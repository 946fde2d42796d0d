// The window layer on screen: the tint, hiding and showing the text, taking the window off and
// back, clearing it, and the two shadow rules, both as text is drawn and when the window is
// drawn again from the page's layers.

#include "base/cp932.h"
#include "graphics/mul_table.h"
#include "support/text_runs.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using graphics::kMulTable;

template <NamedCase Case>
void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

constexpr Area kScreen{0, 0, 640, 480};
constexpr Area kWindow{0, 0, 301, 201};  // the rectangle 0, 0 … 300, 200, corners inclusive

bool inside(const Area& area, int x, int y) {
  return x >= area.left && x < area.left + area.width && y >= area.top && y < area.top + area.height;
}

// The first pixel where the two screens differ inside the area, or a success.
::testing::AssertionResult sameScreen(const TextRun& actual, const TextRun& expected, const Area& area) {
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x)
      if (!(actual.screen(x, y) == expected.screen(x, y)))
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): "
                                             << describe(actual.screen(x, y)) << " instead of "
                                             << describe(expected.screen(x, y));
  return ::testing::AssertionSuccess();
}

// Every pixel of the screen is `in` inside the area and `out` outside it.
::testing::AssertionResult plainScreen(const TextRun& run, const Area& area, Rgb in, Rgb out) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const Rgb want = inside(area, x, y) ? in : out;
      if (!(run.screen(x, y) == want))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << describe(run.screen(x, y))
                                             << " instead of " << describe(want);
    }
  return ::testing::AssertionSuccess();
}

struct TintCase {
  const char* name;
  const char* colour;
  Rgb expected;  // over the background (200, 100, 50)
};

class WindowTint : public ::testing::TestWithParam<TintCase> {};

// Each channel of what lies under the window is multiplied by the tint's channel.
TEST_P(WindowTint, MultipliesTheBackground) {
  const TintCase& test = GetParam();
  TextRun run(std::string("bg #c86432,1\nsetwindow 20,20,10,4,26,26,0,2,0,0,0,") + test.colour +
              ",0,0,300,200\ntexton");
  ASSERT_EQ(run.error(), "");
  EXPECT_TRUE(plainScreen(run, kWindow, test.expected, {200, 100, 50}));
}

INSTANTIATE_TEST_SUITE_P(
    Text, WindowTint,
    ::testing::Values(TintCase{"white_leaves_it_untouched", "#ffffff", {200, 100, 50}},
                      TintCase{"black_paints_it_black", "#000000", {0, 0, 0}},
                      TintCase{"grey_halves_it", "#808080", {kMulTable[128][200], kMulTable[128][100], kMulTable[128][50]}},
                      TintCase{"each_channel_by_its_own", "#ff8000", {200, kMulTable[128][100], 0}}),
    CaseName());

// Red text with its shadow in a grey window over an orange background.
constexpr const char* kPage =
    "bg #c86432,1\nsetwindow 20,20,10,4,26,26,0,2,0,0,1,#808080,0,0,300,200\n#ff0000あい/\n";
constexpr Rgb kTinted{kMulTable[128][200], kMulTable[128][100], kMulTable[128][50]};
constexpr Rgb kBackground{200, 100, 50};

TEST(WindowLayer, TexthideKeepsTheBackgroundAndTextshowBringsTheSameTextBack) {
  TextRun shown(kPage);
  TextRun hidden(std::string(kPage) + "texthide");
  TextRun back(std::string(kPage) + "texthide\ntextshow");
  ASSERT_EQ(back.error(), "");
  EXPECT_FALSE(plainScreen(shown, kWindow, kTinted, kBackground)) << "the text is on screen";
  EXPECT_TRUE(plainScreen(hidden, kWindow, kTinted, kBackground));
  EXPECT_GT(hidden.coverageIn(kScreen), 0) << "hiding keeps the page";
  EXPECT_TRUE(sameScreen(back, shown, kScreen));
}

TEST(WindowLayer, TextoffTakesTheWindowAwayAndTextonRestoresThePage) {
  TextRun shown(kPage);
  TextRun off(std::string(kPage) + "textoff");
  TextRun on(std::string(kPage) + "textoff\ntexton");
  ASSERT_EQ(on.error(), "");
  EXPECT_TRUE(plainScreen(off, kWindow, kBackground, kBackground));
  EXPECT_TRUE(sameScreen(on, shown, kScreen));
}

TEST(WindowLayer, TextclearEmptiesThePageAndCommitsItToTheLog) {
  TextRun cleared(std::string(kPage) + "textclear");
  ASSERT_EQ(cleared.error(), "");
  EXPECT_TRUE(plainScreen(cleared, kWindow, kTinted, kBackground));
  EXPECT_EQ(cleared.coverageIn(kScreen), 0);
  EXPECT_EQ(cleared.currentLog(), "");
  ASSERT_EQ(cleared.engine().log.pages.size(), 1u);
  EXPECT_EQ(base::sjisToUtf8(cleared.engine().log.pages.back()), "あい");
  EXPECT_EQ(cleared.engine().text.column, 0);
}

// The lookback screen shows an earlier page in the window; the page being written must not show
// through it. The run ends with the lookback open, when the input runs out.
TEST(WindowLayer, TheLookbackScreenHidesThePageBeingWritten) {
  TextRun run("か\\\n#ff0000あいうえお@", {.input = "wait click 1 1\nwait wheel up\n"});
  ASSERT_EQ(run.error(), "");
  ASSERT_EQ(run.run().status, base::ExitStatus::InputExhausted);
  ASSERT_TRUE(run.engine().log.textHiddenForLookback);
  // Cells 1 … 4 of the first line: the current page's red text would be there.
  for (int y = 16; y < 42; ++y)
    for (int x = 21 + 26; x < 21 + 5 * 26; ++x)
      ASSERT_EQ(run.screen(x, y), (Rgb{0, 0, 0})) << "at (" << x << ", " << y << ")";
}

// Lookback-coloured (yellow) pixels inside the area.
int yellowPixels(const TextRun& run, const Area& area) {
  int count = 0;
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x) {
      const Rgb pixel = run.screen(x, y);
      if (pixel.red > 200 && pixel.green > 200 && pixel.blue < 120) ++count;
    }
  return count;
}

// The lookback lays its page out in the window as `setwindow` placed it.
TEST(WindowLayer, TheLookbackScreenUsesTheWindowOfTheGame) {
  TextRun run("setwindow 100,200,10,4,20,20,0,2,0,0,0,#999999,80,180,600,470\nか\\\nあ@",
              {.input = "wait click 1 1\nwait wheel up\n"});
  ASSERT_EQ(run.error(), "");
  ASSERT_EQ(run.run().status, base::ExitStatus::InputExhausted);
  EXPECT_GT(yellowPixels(run, {100, 200, 20, 20}), 0);
  EXPECT_EQ(yellowPixels(run, {0, 0, 640, 200}), 0);
  EXPECT_EQ(yellowPixels(run, {120, 200, 520, 280}), 0);
}

struct ShadowCase {
  const char* name;
  const char* define;
  const char* redraw;  // commands that draw the window again from the layers
  int dx, dy;          // where the shadow of a pixel falls
};

class TextShadow : public ::testing::TestWithParam<ShadowCase> {};

// White text on white: only the shadow shows. A pixel first loses the share its shadow caster
// covers (the left neighbour, or the pixel at minus the offset), then gets its own glyph blended
// over that. The vertical stroke "｜" thus casts a column right of it and nothing below.
TEST_P(TextShadow, DarkensWhereTheRuleSays) {
  const ShadowCase& test = GetParam();
  TextRun run(std::string("bg #ffffff,1\nsetwindow 20,20,10,4,26,26,0,2,0,0,1,#ffffff,0,0,300,200\n｜あ/\n") +
                  test.redraw,
              {.define = test.define});
  ASSERT_EQ(run.error(), "");
  int darkened = 0;
  for (int y = 10; y < 70; ++y)
    for (int x = 10; x < 90; ++x) {
      const int sx = x - test.dx, sy = y - test.dy;
      const uint8_t caster = sx >= 0 && sy >= 0 ? run.coverage(sx, sy) : 0;
      const uint8_t under = caster == 0 ? 255 : kMulTable[255][255 - caster];
      const uint8_t a = run.coverage(x, y);
      const int expected = a == 0 ? under : std::min(255, kMulTable[under][255 - a] + a);
      ASSERT_EQ(run.screen(x, y), (Rgb{expected, expected, expected})) << "at (" << x << ", " << y << ")";
      if (expected < 255) ++darkened;
    }
  EXPECT_GT(darkened, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextShadow,
    ::testing::Values(ShadowCase{"right_neighbour_as_drawn", "", "", 1, 0},
                      ShadowCase{"right_neighbour_redrawn", "", "texthide\ntextshow", 1, 0},
                      ShadowCase{"offset_as_drawn", "shadedistance 3,4", "", 3, 4},
                      ShadowCase{"offset_redrawn", "shadedistance 3,4", "texthide\ntextshow", 3, 4}),
    CaseName());

}  // namespace
}  // namespace torvane::testing
