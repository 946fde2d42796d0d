// Ruby groups `(base/reading)` in display text: how the base and the cursor move to make room
// for a long reading, what the log keeps, and where the reading is drawn.

#include "support/script_cases.h"
#include "support/text_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvane::testing {
namespace {

// 26-pixel cells at (20, 20), 14 pixels between lines for the reading; instant, no bold, no
// shadow, over black with a window that does not tint.
constexpr const char* kHorizontalWindow = "setwindow 20,20,10,4,26,26,0,14,0,0,0,#ffffff,0,0,639,479\n";
constexpr int kLeft = 20;
constexpr int kBaseTop = 20 + 14;  // ruby on: lines move down by pitchY - fontHeight
constexpr int kCell = 26;

// Whether the coverage of `shifted` over `area` is that of `reference` moved by (dx, dy).
::testing::AssertionResult sameCoverageMoved(const TextRun& shifted, const TextRun& reference, const Area& area,
                                             int dx, int dy) {
  if (reference.coverageIn(area) == 0) return ::testing::AssertionFailure() << "the reference drew nothing there";
  for (int y = area.top; y < area.top + area.height; ++y)
    for (int x = area.left; x < area.left + area.width; ++x)
      if (shifted.coverage(x + dx, y + dy) != reference.coverage(x, y))
        return ::testing::AssertionFailure() << "coverage differs at (" << x << ", " << y << ") moved by (" << dx
                                             << ", " << dy << ")";
  return ::testing::AssertionSuccess();
}

template <NamedCase Case>
void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

struct ShiftCase {
  const char* name;
  const char* rubyon;
  const char* text;  // a ruby group, one character after it, and `/` to keep the line open
  int baseCharacters;
  int baseShift;       // pixels the base moves right before it is drawn
  int followingShift;  // pixels the character after the group moves right
  int column;          // the cursor column after the text
};

class RubyShift : public ::testing::TestWithParam<ShiftCase> {};

// The same characters without the group are the reference the shifts are measured against.
TEST_P(RubyShift, MovesTheBaseAndTheCursorByHalfTheExtra) {
  const ShiftCase& test = GetParam();
  const std::string setup = std::string(kHorizontalWindow) + test.rubyon + "\n";
  TextRun ruby(setup + test.text);
  std::string plain;
  for (int k = 0; k <= test.baseCharacters; ++k) plain += "字";
  TextRun reference(setup + plain + "/");
  ASSERT_EQ(ruby.error(), "");
  ASSERT_EQ(reference.error(), "");

  const Area base{kLeft, kBaseTop, test.baseCharacters * kCell, kCell};
  EXPECT_TRUE(sameCoverageMoved(ruby, reference, base, test.baseShift, 0));
  const Area following{kLeft + test.baseCharacters * kCell, kBaseTop, kCell, kCell};
  EXPECT_TRUE(sameCoverageMoved(ruby, reference, following, test.followingShift, 0));
  EXPECT_EQ(ruby.engine().text.column, test.column);
  // The log keeps the group as written.
  std::string logged = test.text;
  logged.pop_back();
  EXPECT_EQ(ruby.currentLog(), logged);
}

INSTANTIATE_TEST_SUITE_P(
    Text, RubyShift,
    ::testing::Values(
        // 5 × 13 = 65 over 2 × 26 = 52: extra 13, 6 before the base and 6 after, 13 / 26 = 0 columns.
        ShiftCase{"five_small_over_two", "rubyon 13,13", "(字字/あいうえお)字/", 2, 6, 12, 3},
        // Half-size cells: 4 × 13 = 52 = 2 × 26, no extra.
        ShiftCase{"four_half_size_over_two", "rubyon", "(字字/あいうえ)字/", 2, 0, 0, 3},
        // 65 over 26: extra 39, 19 and 19, one more column.
        ShiftCase{"five_small_over_one", "rubyon 13,13", "(字/あいうえお)字/", 1, 19, 38, 3},
        // A short reading leaves everything in place.
        ShiftCase{"short_reading", "rubyon 13,13", "(字字/あ)字/", 2, 0, 0, 3}),
    CaseName());

// The reading sits one ruby cell above the base, character by character in steps of
// span × 2 / (reading bytes + 1): span 13 + (5 × 26) / 2 = 78, step 156 / 11 = 14.
TEST(Ruby, HorizontalReadingIsDrawnAboveTheBaseInTheTextColour) {
  TextRun run(std::string(kHorizontalWindow) + "rubyon 13,13\n#ff0000(字字/あいうえお)/");
  ASSERT_EQ(run.error(), "");
  constexpr int rubyTop = kBaseTop - 13;
  for (int k = 0; k < 5; ++k)
    EXPECT_GT(run.coverageIn({kLeft + k * 14, rubyTop, 13, 13}), 0) << "reading character " << k;
  EXPECT_EQ(run.coverageIn({0, rubyTop, kLeft, 13}), 0);
  EXPECT_EQ(run.coverageIn({kLeft + 5 * 14, rubyTop, 200, 13}), 0);
  EXPECT_EQ(run.coverageIn({0, 0, 640, rubyTop}), 0);

  bool fullyCovered = false;
  for (int y = rubyTop; y < kBaseTop; ++y)
    for (int x = kLeft; x < kLeft + 70; ++x)
      if (run.coverage(x, y) == 255) {
        fullyCovered = true;
        EXPECT_EQ(run.layerColour(x, y), (Rgb{255, 0, 0})) << x << ", " << y;
        EXPECT_EQ(run.screen(x, y), (Rgb{255, 0, 0})) << x << ", " << y;
      }
  EXPECT_TRUE(fullyCovered);
}

// Vertical writing: columns 40 pixels apart, the reading one cell width to the right of the
// column, the base moved down by half the extra. Column 0 is at 20 + 9 × 40 + (26 − 40) = 366.
TEST(Ruby, VerticalReadingIsDrawnRightOfTheBase) {
  const std::string setup = "setwindow 20,20,10,4,26,26,14,0,0,0,0,#ffffff,0,0,639,479\ntateyoko 1\nrubyon 13,13\n";
  TextRun ruby(setup + "(字字/あいうえお)/");
  TextRun reference(setup + "字字/");
  ASSERT_EQ(ruby.error(), "");
  ASSERT_EQ(reference.error(), "");
  constexpr int columnLeft = 366;
  EXPECT_TRUE(sameCoverageMoved(ruby, reference, {columnLeft, 20, kCell, 2 * kCell}, 0, 6));
  // Step max(span / 5 / 2, 13) with span 13 + (5 × 40) / 2 = 113: 13 pixels.
  for (int k = 0; k < 5; ++k)
    EXPECT_GT(ruby.coverageIn({columnLeft + kCell, 20 + k * 13, 13, 13}), 0) << "reading character " << k;
  EXPECT_EQ(ruby.coverageIn({0, 0, columnLeft, 480}), 0);
  EXPECT_EQ(ruby.coverageIn({columnLeft + kCell + 13, 0, 200, 480}), 0);
  EXPECT_EQ(ruby.engine().text.column, 2);
}

struct SpreadCase {
  const char* name;
  const char* setup;
  std::vector<Area> reading;  // where each reading character is drawn
  Area rubyBand;              // the strip the reading may use
};

class RubySpread : public ::testing::TestWithParam<SpreadCase> {};

// A reading shorter than its base is spread over it: each character centred in its step.
TEST_P(RubySpread, CentresEachCharacterInItsStep) {
  const SpreadCase& test = GetParam();
  TextRun run(std::string(test.setup) + "rubyon 13,13\n(字字字/あい)/");
  ASSERT_EQ(run.error(), "");
  long inSteps = 0;
  for (const Area& area : test.reading) {
    const long drawn = run.coverageIn(area);
    EXPECT_GT(drawn, 0) << "nothing at (" << area.left << ", " << area.top << ")";
    inSteps += drawn;
  }
  EXPECT_EQ(run.coverageIn(test.rubyBand), inSteps);
}

INSTANTIATE_TEST_SUITE_P(
    Text, RubySpread,
    ::testing::Values(
        // Span (7 × 26) / 2 = 91, step 91 × 2 / 5 = 36, centred by (36 − 13) / 2 = 11.
        SpreadCase{"horizontal", kHorizontalWindow, {{31, kBaseTop - 13, 13, 13}, {67, kBaseTop - 13, 13, 13}},
                   {0, kBaseTop - 13, 640, 13}},
        // Span (7 × 40) / 2 = 140, step 140 / 2 / 2 = 35, centred by (35 − 13) / 2 = 11; right of
        // the column at 366 + 26.
        SpreadCase{"vertical", "setwindow 20,20,10,4,26,26,14,0,0,0,0,#ffffff,0,0,639,479\ntateyoko 1\n",
                   {{392, 31, 13, 13}, {392, 66, 13, 13}},
                   {392, 0, 13, 480}}),
    CaseName());

}  // namespace
}  // namespace torvane::testing
