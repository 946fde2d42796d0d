// The integer rules of glyph drawing on synthetic coverage, independent of any font: the 3 × 3
// reduction, the blend into the screen and the text layers, and the three shadow rules.

#include "graphics/mul_table.h"
#include "text/glyph_blend.h"
#include "text/glyph_reduce.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace torvane::text {

// Beside the kernel's own namespace, where the test framework looks for it.
void PrintTo(BlendKernel kernel, std::ostream* out) { *out << (kernel == BlendKernel::Plain ? "plain" : "fastest"); }

namespace {

using graphics::kMulTable;
using graphics::Surface;

// A pixel widened to int, so expected values can be computed and compared without wrapping at 256.
// The defaulted equality is what EXPECT_EQ uses.
struct Bgr {
  // The order follows the bytes in memory: pixelAt and setPixel map blue, green and red to offsets
  // 0, 1 and 2. TextColour lists red first, so {255, 0, 0} there corresponds to Bgr{0, 0, 255}
  // here.
  int blue, green, red;
  bool operator==(const Bgr&) const = default;
};

// Found by the test framework through the argument's namespace, so a failed comparison shows
// channel values instead of raw bytes.
void PrintTo(const Bgr& pixel, std::ostream* out) {
  *out << "(b " << pixel.blue << ", g " << pixel.green << ", r " << pixel.red << ")";
}

// Counts y from the top whatever the storage order, because rowFromTop does the conversion. There
// is no range check, so x and y have to lie on the surface.
Bgr pixelAt(const Surface& surface, int x, int y) {
  const uint8_t* p = surface.rowFromTop(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

// The casts keep the low eight bits, so a value above 255 would wrap rather than saturate. Callers
// pass channels already limited to 0 … 255, as blended does with its min.
void setPixel(Surface& surface, int x, int y, Bgr value) {
  uint8_t* p = surface.rowFromTop(y) + 3 * x;
  p[0] = static_cast<uint8_t>(value.blue);
  p[1] = static_cast<uint8_t>(value.green);
  p[2] = static_cast<uint8_t>(value.red);
}

// Fills the whole pixel buffer from a fixed seed, so a run can be repeated exactly. A noisy
// background makes a stray write or a wrongly placed shadow visible where a uniform one could hide
// it.
Surface noise(int width, int height, unsigned seed) {
  Surface surface = Surface::create24(width, height);
  std::mt19937 random(seed);
  for (uint8_t& byte : surface.pixels) byte = static_cast<uint8_t>(random());
  return surface;
}

// The values run row by row from the top, and their number has to be width × height. For a 2 × 2
// cell, {0, 100, 255, 30} puts 100 at the top right and 255 at the bottom left.
CellCoverage coverageOf(int width, int height, std::vector<uint8_t> values) {
  return CellCoverage{width, height, std::move(values)};
}

// The formulas written out once more, pixel by pixel.
Bgr darkened(Bgr pixel, int a) {
  // The table is indexed by channel and by the share that remains, 255 − a. Coverage 255 therefore
  // looks up share 0 and gives black, while coverage 0 looks up share 255 and leaves the channel
  // as it was.
  return {kMulTable[pixel.blue][255 - a], kMulTable[pixel.green][255 - a], kMulTable[pixel.red][255 - a]};
}
// Background and text are looked up separately and then added, which is the order of rounding the
// kernels have to reproduce. The min holds the sum within a byte.
Bgr blended(Bgr pixel, int a, TextColour colour) {
  auto channel = [a](int under, int text) { return std::min(255, kMulTable[under][255 - a] + kMulTable[text][a]); };
  return {channel(pixel.blue, colour.blue), channel(pixel.green, colour.green), channel(pixel.red, colour.red)};
}
// The text's share of the blend alone, without the background. This is what the colour layer
// stores, so a pixel with coverage 0 is recorded as black there.
Bgr premultiplied(int a, TextColour colour) {
  return {kMulTable[colour.blue][a], kMulTable[colour.green][a], kMulTable[colour.red][a]};
}

// ---- Reduction ----

// A work surface for a 1 × 1 cell with the given blue bytes of its 3 × 3 block (rows from the top).
Surface block(const std::array<int, 9>& blues) {
  // Green and red stay 0 so that the blue bytes alone decide the result. Index i goes to column i
  // % 3 and row i / 3: the sixth value, i = 5, lands at (2, 1).
  Surface work = Surface::create24(3, 3);
  for (int i = 0; i < 9; ++i) setPixel(work, i % 3, i / 3, {blues[i], 0, 0});
  return work;
}

// The nine blue bytes of a block and the single coverage value they must reduce to.
struct ReductionCase {
  const char* name;
  std::array<int, 9> blues;
  int coverage;
};

void PrintTo(const ReductionCase& test, std::ostream* out) { *out << test.name; }

class Reduction : public ::testing::TestWithParam<ReductionCase> {};

// The block is weighted 1 2 1, 2 4 2, 1 2 1, which adds up to 16, and the shift by four divides by
// that sum, rounding down. The centre alone gives 4 × 255 = 1020, and 1020 >> 4 = 63.
TEST_P(Reduction, WeighsTheBlockAndShiftsByFour) {
  CellCoverage coverage = reduceCoverage(block(GetParam().blues), 1, 1);
  EXPECT_EQ(coverage.at(0, 0), GetParam().coverage);
}

// The cases isolate the weights: a corner gives 255 >> 4 = 15, an edge 510 >> 4 = 31, the middle
// row 8 × 255 >> 4 = 127. Nine ones sum to 16 and give 1. Without one corner the sum is 15, which
// the shift cuts to 0.
INSTANTIATE_TEST_SUITE_P(
    Blocks, Reduction,
    ::testing::Values(ReductionCase{"solid_white", {255, 255, 255, 255, 255, 255, 255, 255, 255}, 255},
                      ReductionCase{"centre_only", {0, 0, 0, 0, 255, 0, 0, 0, 0}, 63},
                      ReductionCase{"corner_only", {255, 0, 0, 0, 0, 0, 0, 0, 0}, 15},
                      ReductionCase{"edge_only", {0, 255, 0, 0, 0, 0, 0, 0, 0}, 31},
                      ReductionCase{"middle_row", {0, 0, 0, 255, 255, 255, 0, 0, 0}, 127},
                      ReductionCase{"left_column", {255, 0, 0, 255, 0, 0, 255, 0, 0}, 63},
                      ReductionCase{"ones_truncate", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1},
                      ReductionCase{"fifteen_sixteenths_truncate", {1, 1, 1, 1, 1, 1, 1, 1, 0}, 0},
                      ReductionCase{"black", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Green and red are at full strength and blue is 0, so a reduction that averaged the channels or
// read the wrong byte would give something other than 0.
TEST(ReductionRules, OnlyTheBlueByteCounts) {
  Surface work = Surface::create24(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) setPixel(work, x, y, {0, 255, 255});
  EXPECT_EQ(reduceCoverage(work, 1, 1).at(0, 0), 0);
}

TEST(ReductionRules, EachCellPixelReadsItsOwnBlockWithRowsFromTheTop) {
  // A 4 × 3 cell over a noisy 12 × 9 work surface (inside a larger surface), checked against
  // the weights applied pixel by pixel.
  Surface work = noise(14, 11, 7);
  // The work surface is two columns and two rows larger than the 12 × 9 pixels the cell needs.
  // Rows must therefore be stepped by the surface's own size, not by three times the cell width.
  CellCoverage coverage = reduceCoverage(work, 4, 3);
  constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      int sum = 0;
      for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) sum += kWeights[dy][dx] * pixelAt(work, 3 * i + dx, 3 * j + dy).blue;
      EXPECT_EQ(coverage.at(i, j), sum >> 4) << "cell pixel " << i << "," << j;
    }
  }
  // Rows count from the top: a white top row of the work surface reaches only cell row 0.
  Surface topRow = Surface::create24(3, 6);
  // The top row of a block carries the weights 1, 2, 1, so cell row 0 gets 4 × 255 >> 4 = 63. Cell
  // row 1 reads work rows 3 to 5, which are black; with rows counted from the bottom the two
  // results would be swapped.
  for (int x = 0; x < 3; ++x) setPixel(topRow, x, 0, {255, 255, 255});
  CellCoverage two = reduceCoverage(topRow, 1, 2);
  EXPECT_EQ(two.at(0, 0), (4 * 255) >> 4);
  EXPECT_EQ(two.at(0, 1), 0);
}

TEST(ReductionRules, RefusesAWorkSurfaceSmallerThanThreeCells) {
  // A 3 × 3 cell needs 9 × 9 work pixels. The surface is high enough but one column too narrow, so
  // the check has to cover the width by itself.
  EXPECT_THROW(reduceCoverage(Surface::create24(8, 9), 3, 3), std::logic_error);
}

// ---- Blend ----

TEST(Blend, FullCoverageGivesExactlyTheColourAndNoCoverageLeavesThePixel) {
  Surface screen = noise(8, 4, 1);
  const Surface before = screen;
  // Passing nullptr for the layers blends into the screen without recording. The two coverage
  // values are the ends of the range, where the result has to be exact and not off by one through
  // rounding.
  blendCell(screen, nullptr, coverageOf(2, 1, {255, 0}), 3, 2, {255, 0, 0}, {});
  EXPECT_EQ(pixelAt(screen, 3, 2), (Bgr{0, 0, 255}));
  EXPECT_EQ(pixelAt(screen, 4, 2), pixelAt(before, 4, 2));
  // Looks at the remaining pixels of the surface, so a kernel that works in wider steps is caught
  // if it writes past the two-pixel cell.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x == 3 && y == 2) continue;
      EXPECT_EQ(pixelAt(screen, x, y), pixelAt(before, x, y)) << x << "," << y;
    }
  }
}

// Runs the tests below once per kernel. Both are held to the same reference formulas, so they also
// have to agree with each other.
class BlendKernels : public ::testing::TestWithParam<BlendKernel> {};

TEST_P(BlendKernels, EveryCoverageOverEveryChannelAndColourValueFollowsTheTable) {
  // Row y: coverage 0 … 255 from left to right over channels (y, 255 − y, 7y), in the colour
  // (255 − y, y, 3y): every pair of channel and coverage, and of colour and coverage, meets.
  std::vector<uint8_t> values(256);
  for (int a = 0; a < 256; ++a) values[a] = static_cast<uint8_t>(a);
  Surface screen = Surface::create24(256, 256);
  // The mask wraps the third channel back into a byte: for y = 100, 700 & 255 = 188. Since 7 is
  // odd, the 256 rows still give 256 different red values.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) setPixel(screen, x, y, {y, 255 - y, (y * 7) & 255});
  const Surface before = screen;
  auto colourOfRow = [](int y) {
    return TextColour{static_cast<uint8_t>(3 * y), static_cast<uint8_t>(y), static_cast<uint8_t>(255 - y)};
  };
  // Each row is a cell of its own, 256 wide and one high, because a single call takes just one
  // colour.
  for (int y = 0; y < 256; ++y)
    blendCell(screen, nullptr, coverageOf(256, 1, values), 0, y, colourOfRow(y), {}, GetParam());
  // ASSERT stops at the first difference. A faulty table lookup could otherwise print up to 65536
  // failures.
  for (int y = 0; y < 256; ++y)
    for (int a = 0; a < 256; ++a)
      ASSERT_EQ(pixelAt(screen, a, y), blended(pixelAt(before, a, y), a, colourOfRow(y))) << "a " << a << " row " << y;
}

// The rules pixel by pixel, in the order they are written: the offset shadows first, then each
// pixel blended and recorded, followed by its right-neighbour shadow.
void referenceBlend(Surface& screen, TextLayers& layers, const CellCoverage& coverage, int x, int y,
                    TextColour colour, GlyphShadow shadow) {
  // The layers are written under this same check, so they have to be as large as the screen.
  auto onScreen = [&](int px, int py) { return px >= 0 && py >= 0 && px < screen.width && py < screen.height; };
  // Darkens what the screen holds at the moment of the call. The result thus depends on whether
  // the pixel has been blended yet, and the order of the loops below is part of the rule.
  auto darkenAt = [&](int px, int py, int a) {
    if (onScreen(px, py)) setPixel(screen, px, py, darkened(pixelAt(screen, px, py), a));
  };
  // This pass finishes before any pixel is blended. Done pixel by pixel in the loop below, an
  // offset shadow could darken text that the same cell had already drawn.
  if (shadow.rule == ShadowRule::Offset)
    for (int j = 0; j < coverage.height; ++j)
      for (int i = 0; i < coverage.width; ++i) darkenAt(x + i + shadow.dx, y + j + shadow.dy, coverage.at(i, j));
  for (int j = 0; j < coverage.height; ++j) {
    for (int i = 0; i < coverage.width; ++i) {
      const int a = coverage.at(i, j), px = x + i, py = y + j;
      // Clipping skips the pixel but not its shadow, which is handled after this block. A glyph
      // pixel at px = −1 is invisible itself and still darkens column 0.
      if (onScreen(px, py)) {
        setPixel(screen, px, py, blended(pixelAt(screen, px, py), a, colour));
        // The layers are overwritten where the screen is blended: the last cell drawn over a pixel
        // decides what is recorded, even with coverage 0.
        setPixel(layers.colour, px, py, premultiplied(a, colour));
        layers.coverage.rowFromTop(py)[px] = static_cast<uint8_t>(a);
      }
      // Comes after the blend of this pixel and before the blend of the next one, so inside a cell
      // the next pixel is drawn over the shadow. Shadows touch the screen alone and leave the
      // layers as they are.
      if (shadow.rule == ShadowRule::RightNeighbour) darkenAt(px + 1, py, a);
    }
  }
}

TEST_P(BlendKernels, RandomCellsMatchTheRulesPixelByPixelAlsoAtTheEdges) {
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    // Widths of 1 to 40 and heights of 1 to 12 give a vectorised kernel full steps as well as
    // leftovers of many lengths.
    const int width = 1 + static_cast<int>(random() % 40), height = 1 + static_cast<int>(random() % 12);
    std::vector<uint8_t> values(static_cast<size_t>(width) * height);
    for (uint8_t& value : values) {
      // A quarter of the pixels are empty, a quarter are full and the rest are arbitrary, so
      // shortcuts for the two extremes are exercised next to the general case.
      const unsigned pick = random() % 4;  // glyph-like: many empty and full pixels
      value = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
    }
    const CellCoverage coverage = coverageOf(width, height, values);
    // x runs from −15 to 54 and y from −8 to 21 on a 48 × 24 screen, so cells hang over the edges
    // and some miss the screen altogether.
    const int x = static_cast<int>(random() % 70) - 15, y = static_cast<int>(random() % 30) - 8;
    const TextColour colour{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    // No shadow, the right-neighbour shadow and an offset of −3 to 3 in both directions. All three
    // are built in every round, so the random sequence does not depend on which one is picked.
    const GlyphShadow shadows[] = {{}, GlyphShadow::from(true, false, 0, 0),
                                   GlyphShadow::from(true, true, static_cast<int>(random() % 7) - 3,
                                                     static_cast<int>(random() % 7) - 3)};
    // The rules take turns, which gives each of them 100 of the 300 rounds.
    const GlyphShadow shadow = shadows[round % 3];

    // The round number is also the noise seed, so the background changes from round to round and
    // the number in a failure message identifies it. Both copies start from identical pixels.
    Surface screen = noise(48, 24, round), expected = screen;
    TextLayers layers = TextLayers::create(48, 24), expectedLayers = layers;
    blendCell(screen, &layers, coverage, x, y, colour, shadow, GetParam());
    referenceBlend(expected, expectedLayers, coverage, x, y, colour, shadow);
    // Compares whole buffers, so a write outside the cell or its shadow fails as surely as a wrong
    // blend.
    ASSERT_EQ(screen.pixels, expected.pixels) << "round " << round << " at " << x << "," << y;
    ASSERT_EQ(layers.colour.pixels, expectedLayers.colour.pixels) << "round " << round;
    ASSERT_EQ(layers.coverage.values, expectedLayers.coverage.values) << "round " << round;
  }
}

TEST(BlendKernelsAgree, OnCachedCoverageWithItsPerByteForm) {
  std::mt19937 random(12);
  CellCoverage coverage = coverageOf(26, 26, std::vector<uint8_t>(26 * 26));
  for (uint8_t& value : coverage.values) value = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
  // Has to follow the loop above, because the per-byte form is made from the finished values. The
  // other cells in these tests reach blendCell without this step, so this is the test for coverage
  // that carries it.
  spreadPerByte(coverage);
  Surface plain = noise(64, 40, 3), fastest = plain;
  TextLayers plainLayers = TextLayers::create(64, 40), fastestLayers = plainLayers;
  const GlyphShadow shadow = GlyphShadow::from(true, false, 0, 0);
  // Both calls differ in the kernel alone. Their backgrounds are copies of each other, so any
  // difference between the buffers comes from the kernel.
  blendCell(plain, &plainLayers, coverage, 9, 5, {90, 200, 255}, shadow, BlendKernel::Plain);
  blendCell(fastest, &fastestLayers, coverage, 9, 5, {90, 200, 255}, shadow, BlendKernel::Fastest);
  EXPECT_EQ(plain.pixels, fastest.pixels);
  EXPECT_EQ(plainLayers.colour.pixels, fastestLayers.colour.pixels);
}

INSTANTIATE_TEST_SUITE_P(Kernels, BlendKernels, ::testing::Values(BlendKernel::Plain, BlendKernel::Fastest),
                         [](const auto& info) { return info.param == BlendKernel::Plain ? "plain" : "fastest"; });

TEST(Blend, LayersGetThePremultipliedColourAndTheCoverageOverwritten) {
  Surface screen = noise(6, 6, 2);
  TextLayers layers = TextLayers::create(6, 6);
  // The fill values 99 and 77 tell overwriting from adding or skipping: the pixel with coverage 0
  // must end as 0 in both layers, not keep what was there.
  std::fill(layers.colour.pixels.begin(), layers.colour.pixels.end(), uint8_t{99});
  std::fill(layers.coverage.values.begin(), layers.coverage.values.end(), uint8_t{77});
  const TextColour colour{255, 128, 64};
  blendCell(screen, &layers, coverageOf(2, 2, {0, 100, 255, 30}), 1, 3, colour, GlyphShadow::from(true, false, 0, 0));
  const int values[2][2] = {{0, 100}, {255, 30}};
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(pixelAt(layers.colour, 1 + i, 3 + j), premultiplied(values[j][i], colour));
      EXPECT_EQ(layers.coverage.rowFromTop(3 + j)[1 + i], values[j][i]);
    }
  }
  // Bottom-up like the surfaces: row 3 from the top is stored at index (6 − 1 − 3) × 6.
  EXPECT_EQ(layers.coverage.values[(6 - 1 - 3) * 6 + 2], 100);
  // Outside the cell nothing is touched, the shadow is not recorded.
  EXPECT_EQ(pixelAt(layers.colour, 3, 3), (Bgr{99, 99, 99}));
  // Row 3 of the cell ends at column 2 with coverage 100, so its shadow falls on (3, 3) of the
  // screen. The same place in the layers keeps the fill values.
  EXPECT_EQ(layers.coverage.rowFromTop(3)[3], 77);
}

// ---- Shadows ----

TEST(Shadow, WithoutOffsetAVerticalStrokeGetsAShadowColumnToItsRightAndNoneBelow) {
  Surface screen = noise(6, 6, 3);
  const Surface before = screen;
  // A default TextColour is white, as the 255s expected below show.
  const TextColour white{};
  // The stroke covers column 2, rows 1 to 3. Full coverage takes the column to its right down to
  // black, so the shadow can be checked against a fixed value.
  blendCell(screen, nullptr, coverageOf(1, 3, {255, 255, 255}), 2, 1, white, GlyphShadow::from(true, false, 0, 0));
  for (int y = 1; y <= 3; ++y) {
    EXPECT_EQ(pixelAt(screen, 2, y), (Bgr{255, 255, 255}));
    EXPECT_EQ(pixelAt(screen, 3, y), (Bgr{0, 0, 0})) << "shadow at row " << y;
  }
  // Row 4 lies just below the stroke and column 4 one pixel beyond the shadow. Both keep the
  // noise, so the shadow is exactly one column wide and does not run downwards.
  EXPECT_EQ(pixelAt(screen, 2, 4), pixelAt(before, 2, 4));
  EXPECT_EQ(pixelAt(screen, 3, 4), pixelAt(before, 3, 4));
  EXPECT_EQ(pixelAt(screen, 4, 2), pixelAt(before, 4, 2));
}

TEST(Shadow, WithoutOffsetTheNextPixelIsBlendedOverItsOwnShadow) {
  Surface screen = noise(5, 1, 4);
  const Surface before = screen;
  const TextColour colour{10, 200, 90};
  blendCell(screen, nullptr, coverageOf(2, 1, {180, 60}), 1, 0, colour, GlyphShadow::from(true, false, 0, 0));
  EXPECT_EQ(pixelAt(screen, 0, 0), pixelAt(before, 0, 0));
  EXPECT_EQ(pixelAt(screen, 1, 0), blended(pixelAt(before, 1, 0), 180, colour));
  // The first pixel's coverage of 180 darkens this one before its own 60 is blended. Blending
  // first and darkening afterwards would dim the new text as well.
  EXPECT_EQ(pixelAt(screen, 2, 0), blended(darkened(pixelAt(before, 2, 0), 180), 60, colour));
  EXPECT_EQ(pixelAt(screen, 3, 0), darkened(pixelAt(before, 3, 0), 60));
}

TEST(Shadow, WithOffsetAllShadowsComeBeforeTheBlend) {
  // Offset (1, 0): the second pixel's shadow falls outside the cell, the first one's on the
  // second cell pixel, which is then blended over it.
  Surface screen = noise(5, 2, 5);
  const Surface before = screen;
  const TextColour colour{255, 255, 0};
  // The second flag selects the offset rule, and the two numbers after it are the shift to the
  // right and downwards.
  blendCell(screen, nullptr, coverageOf(2, 1, {200, 40}), 1, 0, colour, GlyphShadow::from(true, true, 1, 0));
  EXPECT_EQ(pixelAt(screen, 1, 0), blended(pixelAt(before, 1, 0), 200, colour));
  // The expected value equals that of the right-neighbour rule for this row, but here it comes
  // from a separate shadow pass that ends before the blend begins.
  EXPECT_EQ(pixelAt(screen, 2, 0), blended(darkened(pixelAt(before, 2, 0), 200), 40, colour));
  EXPECT_EQ(pixelAt(screen, 3, 0), darkened(pixelAt(before, 3, 0), 40));
  EXPECT_EQ(pixelAt(screen, 1, 1), pixelAt(before, 1, 1));
}

TEST(Shadow, WithOffsetTheShadowLandsAtTheOffsetOnly) {
  Surface screen = noise(8, 8, 6);
  const Surface before = screen;
  // The offset (3, 2) moves the shadow of (2, 2) to (5, 4), clear of the glyph pixel. The loop
  // then requires the remaining pixels, including the one at (3, 2), to be unchanged.
  blendCell(screen, nullptr, coverageOf(1, 1, {128}), 2, 2, {}, GlyphShadow::from(true, true, 3, 2));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      Bgr expected = pixelAt(before, x, y);
      if (x == 2 && y == 2) expected = blended(expected, 128, {});
      if (x == 5 && y == 4) expected = darkened(expected, 128);
      EXPECT_EQ(pixelAt(screen, x, y), expected) << x << "," << y;
    }
  }
}

TEST(Shadow, SwitchedOffDrawsNoShadowEvenWithAnOffset) {
  Surface screen = noise(4, 2, 8);
  const Surface before = screen;
  // The first flag is off and wins over the offset flag. Both places a shadow could take, to the
  // right and at the offset (1, 1), must keep the background.
  blendCell(screen, nullptr, coverageOf(1, 1, {255}), 0, 0, {}, GlyphShadow::from(false, true, 1, 1));
  EXPECT_EQ(pixelAt(screen, 1, 0), pixelAt(before, 1, 0));
  EXPECT_EQ(pixelAt(screen, 1, 1), pixelAt(before, 1, 1));
}

TEST(Shadow, NothingIsWrittenOutsideTheScreenOrTheLayers) {
  // Cells hanging over every edge, shadows pointing outwards; the sanitizers watch the writes.
  Surface screen = noise(4, 4, 9);
  TextLayers layers = TextLayers::create(4, 4);
  const CellCoverage full = coverageOf(3, 3, std::vector<uint8_t>(9, 255));
  // The first four positions leave part of the 3 × 3 cell on the 4 × 4 screen: at (−2, −2) just
  // its last pixel lands, on (0, 0). The last two lie wholly outside.
  for (auto [x, y] : {std::pair{-2, -2}, {2, 2}, {-1, 3}, {3, -1}, {10, 10}, {-10, 0}}) {
    // With the offset (5, −7) the shadow misses the screen from every position in the list, while
    // the neighbour and ruby rules below can step over the right edge from inside.
    blendCell(screen, &layers, full, x, y, {}, GlyphShadow::from(true, true, 5, -7));
    blendCell(screen, &layers, full, x, y, {}, GlyphShadow::from(true, false, 0, 0));
    blendRuby(screen, &layers, full, x, y, {}, true);
  }
  // The cell at (2, 2) covers this corner with full white, and no later position touches it again.
  // This shows that clipping still draws the visible part.
  EXPECT_EQ(pixelAt(screen, 3, 3), (Bgr{255, 255, 255}));
  EXPECT_EQ(layers.coverage.rowFromTop(0)[0], 255);
}

// ---- Ruby ----

TEST(RubyShadow, OnlyCoverageAboveSixtyFourQuartersThePixelToTheRight) {
  Surface screen = Surface::create24(6, 1);
  for (int x = 0; x < 6; ++x) setPixel(screen, x, 0, {200, 101, 7});
  // Coverage 64 and 0 cast nothing; 65 quarters the next pixel (a cell pixel blended after it).
  blendRuby(screen, nullptr, coverageOf(4, 1, {64, 0, 65, 0}), 0, 0, {0, 0, 0}, true);
  // Coverage 64 sits exactly on the threshold and must not count as above it. This pixel has
  // coverage 0 itself, so it shows the background unchanged.
  EXPECT_EQ(pixelAt(screen, 1, 0), (Bgr{200, 101, 7}));
  // Each channel is divided by four and rounded down: 200 gives 50, 101 gives 25 and 7 gives 1.
  // The pixel's own coverage of 0 then leaves the darkened value standing.
  EXPECT_EQ(pixelAt(screen, 3, 0), (Bgr{50, 25, 1}));
  EXPECT_EQ(pixelAt(screen, 4, 0), (Bgr{200, 101, 7}));
  EXPECT_EQ(pixelAt(screen, 0, 0), blended({200, 101, 7}, 64, {0, 0, 0}));
}

TEST(RubyShadow, IsNotRecordedAndNeedsTheShadowSwitch) {
  Surface screen = Surface::create24(3, 1);
  for (int x = 0; x < 3; ++x) setPixel(screen, x, 0, {100, 100, 100});
  TextLayers layers = TextLayers::create(3, 1);
  blendRuby(screen, &layers, coverageOf(1, 1, {255}), 0, 0, {0, 255, 0}, true);
  // Full coverage still leaves a quarter, 100 / 4 = 25. The rule does not scale with coverage as
  // the text shadow does, which would give black here.
  EXPECT_EQ(pixelAt(screen, 1, 0), (Bgr{25, 25, 25}));
  EXPECT_EQ(pixelAt(layers.colour, 0, 0), (Bgr{0, 255, 0}));
  // The shadow pixel is still zero in both layers, although the screen changed there.
  EXPECT_EQ(layers.coverage.rowFromTop(0)[1], 0);
  EXPECT_EQ(pixelAt(layers.colour, 1, 0), (Bgr{0, 0, 0}));

  // Coverage is far above the threshold, so the last argument is the one thing that keeps pixel 2
  // at its value.
  blendRuby(screen, nullptr, coverageOf(1, 1, {255}), 1, 0, {}, false);
  EXPECT_EQ(pixelAt(screen, 2, 0), (Bgr{100, 100, 100}));
}

}  // namespace
}  // namespace torvane::text
