// The glyph renderer with the installed IPA faces: the cache, the work surface, bold, vertical
// writing and ruby placement. The faces' own shapes are free; what is checked is where the ink
// goes and how often FreeType is asked.

#include "base/cp932.h"
#include "text/glyph_raster.h"
#include "text/glyph_renderer.h"

#include <gtest/gtest.h>

#include <set>

namespace torvane::text {
namespace {

using base::sjis;
using graphics::Surface;

const std::string kGothic = sjis("ＭＳ ゴシック");

// The bytes of one full-width character.
std::pair<unsigned char, unsigned char> bytesOf(const char* utf8) {
  // The character must take two bytes in Shift_JIS. Longer text would be cut to its first
  // character without notice.
  std::string text = sjis(utf8);
  return {static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1])};
}

// The smallest rectangle holding the pixels of coverage above `threshold`.
struct Ink {
  // The starting values are an inside-out rectangle: the first inked pixel replaces all four
  // through min and max. While nothing is found, right stays −1, which is what empty tests.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;  // inclusive
  bool empty() const { return right < 0; }
  // Both edges are inclusive, hence the + 1. Without ink the result is a large negative number, so
  // tests that depend on there being ink check empty first.
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

// The default threshold ignores faint edge pixels, which would otherwise widen the measured shape
// by a pixel. The comparison is strict, so 64 itself is not ink.
Ink inkOf(const CellCoverage& coverage, int threshold = 64) {
  Ink ink;
  for (int y = 0; y < coverage.height; ++y)
    for (int x = 0; x < coverage.width; ++x)
      if (coverage.at(x, y) > threshold) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

// Counts any recorded coverage, however faint, because here the question is whether something was
// written outside the expected area.
Ink inkOf(const TextCoverage& coverage) {
  Ink ink;
  for (int y = 0; y < coverage.height; ++y)
    for (int x = 0; x < coverage.width; ++x)
      if (coverage.rowFromTop(y)[x] != 0) {
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

// Returns a copy, so a shape measured under one font can be kept while the renderer changes to
// another.
CellCoverage coverageOf(GlyphRenderer& renderer, const char* utf8) {
  auto [first, second] = bytesOf(utf8);
  return renderer.cellCoverage(first, second);
}

// ---- Fonts and the work surface ----

TEST(GlyphRenderer, MatchesTheDefaultFaceToIpaGothic) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, false);
  EXPECT_EQ(renderer.fontFile().path.filename(), "ipag.ttf");
  renderer.makeGlyphFont(sjis("ＭＳ 明朝"), 26, 26, true, true);
  EXPECT_EQ(renderer.fontFile().path.filename(), "ipam.ttf");
  // The at sign marks vertical writing in the font's name but must not disturb the search for the
  // file, which is checked just above.
  EXPECT_EQ(renderer.font().face, "@" + sjis("ＭＳ 明朝"));
}

TEST(GlyphRenderer, WorkSurfaceStartsAt128AndOnlyGrows) {
  GlyphRenderer renderer;
  EXPECT_EQ(renderer.workSurface().width, 128);
  EXPECT_EQ(renderer.workSurface().height, 128);
  // Three times 26 is 78, which still fits into the initial 128.
  renderer.makeGlyphFont(kGothic, 26, 26, false, false);
  EXPECT_EQ(renderer.workSurface().width, 128);
  // The sides grow independently: 3 × 50 = 150 widens the surface, while 3 × 20 = 60 leaves the
  // height at 128.
  renderer.makeGlyphFont(kGothic, 50, 20, false, false);
  EXPECT_EQ(renderer.workSurface().width, 150);
  EXPECT_EQ(renderer.workSurface().height, 128);
  // The width needed drops to 30 but stays at 150, and the height rises to 3 × 60 = 180.
  renderer.makeGlyphFont(kGothic, 10, 60, false, false);
  EXPECT_EQ(renderer.workSurface().width, 150);
  EXPECT_EQ(renderer.workSurface().height, 180);
}

TEST(GlyphRenderer, CellsWithoutAUsableSizeDrawNothing) {
  GlyphRenderer renderer;
  Surface screen = Surface::create24(64, 64);
  // A zero or negative side, and one so large that the work surface for it would be absurd. None
  // of them may throw, since sizes like these can come from a script.
  for (auto [width, height] : {std::pair{0, 26}, {26, 0}, {-5, 26}, {26, -1}, {100000, 26}}) {
    renderer.makeGlyphFont(kGothic, width, height, true, false);
    auto [first, second] = bytesOf("漢");
    renderer.drawCell(first, second, 0, 0, {}, GlyphShadow::from(true, false, 0, 0), screen, nullptr);
  }
  // The screen starts black and the text would be white, so a single drawn pixel or a broken copy
  // would leave a non-zero byte.
  EXPECT_EQ(std::count(screen.pixels.begin(), screen.pixels.end(), 0), static_cast<long>(screen.pixels.size()));
  // The width of 100000 was turned away before the work surface grew for it.
  EXPECT_LE(renderer.workSurface().width, 128);
}

TEST(GlyphRenderer, RefusesToDrawBeforeAFontIsMade) {
  GlyphRenderer renderer;
  Surface screen = Surface::create24(8, 8);
  // Without a font there is no cell size and no face to draw from. This is a calling error and
  // throws, unlike an unusable size, which draws nothing.
  EXPECT_THROW(renderer.drawCell('a', 'b', 0, 0, {}, {}, screen, nullptr), std::logic_error);
}

// ---- Cache ----

TEST(GlyphCache, ACharacterDrawnBeforeIsNotRasterisedAgain) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 24, 24, true, false);
  Surface screen = Surface::create24(640, 480);
  TextLayers layers = TextLayers::create(640, 480);
  auto [first, second] = bytesOf("漢");
  renderer.drawCell(first, second, 10, 10, {255, 0, 0}, {}, screen, &layers);
  EXPECT_EQ(renderer.rasterisations(), 1);
  // Another place, colour or shadow is the same coverage.
  renderer.drawCell(first, second, 300, 200, {0, 0, 255}, GlyphShadow::from(true, true, 2, 2), screen, nullptr);
  // Asking for the same font again, as happens when a page sets its font anew, must keep the
  // cached coverage.
  renderer.makeGlyphFont(kGothic, 24, 24, true, false);
  renderer.drawCell(first, second, 40, 10, {}, {}, screen, &layers);
  EXPECT_EQ(renderer.rasterisations(), 1);
  // The same character in another face, size, weight or direction is a new rendering.
  renderer.makeGlyphFont(sjis("ＭＳ 明朝"), 24, 24, true, false);
  renderer.drawCell(first, second, 10, 40, {}, {}, screen, nullptr);
  // One property changes at a time against the first font: the face above, then the width, the
  // weight and the direction. That makes four new renderings on top of the first.
  renderer.makeGlyphFont(kGothic, 26, 24, true, false);
  renderer.drawCell(first, second, 10, 40, {}, {}, screen, nullptr);
  renderer.makeGlyphFont(kGothic, 24, 24, false, false);
  renderer.drawCell(first, second, 10, 40, {}, {}, screen, nullptr);
  renderer.makeGlyphFont(kGothic, 24, 24, true, true);
  renderer.drawCell(first, second, 10, 40, {}, {}, screen, nullptr);
  EXPECT_EQ(renderer.rasterisations(), 5);
}

TEST(GlyphCache, APageRasterisesEachDistinctCharacterOnce) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, false);
  Surface screen = Surface::create24(640, 480);
  TextLayers layers = TextLayers::create(640, 480);
  // Every character here, punctuation included, takes two bytes in Shift_JIS. The loop below
  // relies on it when it steps by two.
  const std::string page = sjis("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗い");
  std::set<std::string> distinct;
  // The second pass draws the same text again and must not add a single rasterisation.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i + 1 < page.size(); i += 2) {
      distinct.insert(page.substr(i, 2));
      // 23 characters to a line: i / 2 is the character's index, and 46 bytes make one line.
      renderer.drawCell(page[i], page[i + 1], 20 + 26 * (i / 2 % 23), 16 + 28 * (i / 46), {}, {}, screen, &layers);
    }
  }
  // Compared with the set of byte pairs actually drawn, so the text can be changed without
  // counting by hand.
  EXPECT_EQ(renderer.rasterisations(), static_cast<int>(distinct.size()));
}

TEST(GlyphCache, DrawingTheSameCellTwiceGivesTheSamePixels) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, false);
  auto [first, second] = bytesOf("語");
  Surface once = Surface::create24(40, 40), twice = Surface::create24(40, 40);
  renderer.drawCell(first, second, 5, 5, {200, 100, 50}, {}, once, nullptr);
  renderer.drawCell(first, second, 5, 5, {200, 100, 50}, {}, twice, nullptr);
  EXPECT_EQ(once.pixels, twice.pixels);
  // The first drawing comes from the rasteriser and the second from the cache, so equal pixels
  // mean that the cached coverage is complete.
  EXPECT_EQ(renderer.rasterisations(), 1);
}

// ---- What reaches the screen and the layers ----

TEST(GlyphRenderer, DrawCellBlendsTheCoverageAndRecordsItInsideTheCell) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, false);
  Surface screen = Surface::create24(100, 60);
  TextLayers layers = TextLayers::create(100, 60);
  auto [first, second] = bytesOf("国");
  renderer.drawCell(first, second, 30, 20, {255, 255, 255}, {}, screen, &layers);
  // Asked for after drawing, under the same font, so it is the coverage the drawing used.
  const CellCoverage& coverage = renderer.cellCoverage(first, second);
  Ink ink = inkOf(layers.coverage);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 30);
  EXPECT_GE(ink.top, 20);
  // The right and bottom edges are inclusive, so they must stay strictly below 30 + 26 and 20 +
  // 26.
  EXPECT_LT(ink.right, 30 + 26);
  EXPECT_LT(ink.bottom, 20 + 26);
  // A full-width glyph fills most of its cell.
  EXPECT_GT(ink.width(), 18);
  EXPECT_GT(ink.height(), 18);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) {
      // Compares the layer pixel by pixel with the coverage, which would reveal a shift or a
      // flipped row that the rectangle alone might not.
      ASSERT_EQ(layers.coverage.rowFromTop(20 + y)[30 + x], coverage.at(x, y));
      // White over black: the screen holds the coverage itself.
      ASSERT_EQ(screen.rowFromTop(20 + y)[3 * (30 + x)], coverage.at(x, y));
    }
}

TEST(GlyphRenderer, TwoSingleByteCharactersShareACell) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, false, false);
  Ink pair = inkOf(renderer.cellCoverage('l', 'l'));
  // A space in the second half leaves just the first letter, which gives the position the pair has
  // to share.
  Ink left = inkOf(renderer.cellCoverage('l', ' '));
  ASSERT_FALSE(left.empty());
  // Half of the 26-pixel cell is 13. The first letter ends before it, and the pair reaches beyond
  // it.
  EXPECT_LT(left.right, 13);
  EXPECT_GE(pair.right, 13);
  EXPECT_EQ(pair.left, left.left);
}

TEST(GlyphBold, TheSecondStrokeWidensEveryStrokeByOneWorkPixel) {
  GlyphRasterizer rasterizer;
  FontFace* face = rasterizer.face(*matchFace("ＭＳ ゴシック"));
  ASSERT_NE(face, nullptr);
  // Both drawings use the same bold specification, so the final argument, which adds the second
  // stroke, is the single difference between them.
  const GlyphFontSpec spec = glyphFontSpec(kGothic, 24, 24, true, false);
  auto [first, second] = bytesOf("川");
  // 72 = 3 × 24, the work surface that a 24-pixel cell needs.
  Surface single = Surface::create24(72, 72), doubled = Surface::create24(72, 72);
  rasterizer.draw(*face, spec, first, second, single, 0, false);
  rasterizer.draw(*face, spec, first, second, doubled, 0, true);
  int widened = 0;
  for (int y = 0; y < 72; ++y) {
    const uint8_t* one = single.rowFromTop(y);
    const uint8_t* two = doubled.rowFromTop(y);
    for (int x = 0; x < 72; ++x) {
      // The second stroke is the same shape one pixel to the right, merged by taking the brighter
      // value. Column 0 has no left neighbour and counts it as black.
      const uint8_t expected = std::max(one[3 * x], x > 0 ? one[3 * (x - 1)] : uint8_t{0});
      ASSERT_EQ(two[3 * x], expected) << x << "," << y;
      // Counts pixels that turned fully white through the second stroke. Without this count, a
      // glyph that drew nothing would pass the comparison above.
      if (two[3 * x] == 255 && one[3 * x] != 255) ++widened;
    }
  }
  EXPECT_GT(widened, 40);  // the three strokes of 川, each one pixel wider over its length
}

// ---- Vertical writing ----

TEST(VerticalWriting, TheLongVowelMarkAndBracketsTurnWithTheLine) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, false, false);
  Ink across = inkOf(coverageOf(renderer, "ー"));
  Ink openAcross = inkOf(coverageOf(renderer, "「"));
  renderer.makeGlyphFont(kGothic, 26, 26, false, true);
  Ink down = inkOf(coverageOf(renderer, "ー"));
  Ink openDown = inkOf(coverageOf(renderer, "「"));
  // The mark is a long bar, so a factor of three separates lying from standing without depending
  // on its exact shape.
  EXPECT_GT(across.width(), 3 * across.height());
  EXPECT_GT(down.height(), 3 * down.width());
  // 「 opens towards the text that follows it: to the right half, then the lower half.
  EXPECT_GE(openAcross.left, 13 - 2);
  // 13 is half the cell, and two pixels of slack allow for the way the face draws the bracket.
  EXPECT_GE(openDown.top, 13 - 2);
}

TEST(VerticalWriting, TheFullStopAndSmallKanaMoveToTheUpperRight) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 30, 30, false, false);
  Ink stopAcross = inkOf(coverageOf(renderer, "。"));
  Ink smallAcross = inkOf(coverageOf(renderer, "ょ"));
  renderer.makeGlyphFont(kGothic, 30, 30, false, true);
  Ink stopDown = inkOf(coverageOf(renderer, "。"));
  Ink smallDown = inkOf(coverageOf(renderer, "ょ"));
  // 15 is half of the 30-pixel cell. The stop lies in the lower left when written across and has
  // to reach the upper right when written down.
  EXPECT_LT(stopAcross.right, 15);
  EXPECT_GE(stopAcross.top, 15);
  EXPECT_GE(stopDown.left, 15);
  EXPECT_LT(stopDown.bottom, 15);
  EXPECT_LT(smallDown.top, smallAcross.top);
  // Small kana stand in the right half, as far from the right edge as they stood from the foot.
  EXPECT_GT(smallDown.left + smallDown.right, 30);
  // 29 is the last row or column of the cell. The gap to the right edge may exceed the former gap
  // to the foot by one pixel, which the reduction can cost in rounding.
  EXPECT_LE(29 - smallDown.right, 29 - smallAcross.bottom + 1);
}

TEST(VerticalWriting, KanjiStandUprightLikeInHorizontalWriting) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, false, false);
  Ink across = inkOf(coverageOf(renderer, "田"));
  renderer.makeGlyphFont(kGothic, 26, 26, false, true);
  Ink down = inkOf(coverageOf(renderer, "田"));
  // One pixel of tolerance on all four sides: the vertical form is drawn by another route, so its
  // edges may round differently.
  EXPECT_NEAR(down.left, across.left, 1);
  EXPECT_NEAR(down.right, across.right, 1);
  EXPECT_NEAR(down.top, across.top, 1);
  EXPECT_NEAR(down.bottom, across.bottom, 1);
}

TEST(VerticalWriting, HalfWidthLettersLieOnTheirSide) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, false, false);
  // Two hyphens fill both halves of the cell, so the ink is clearly longer than thick and its
  // direction can be read from the two sides.
  Ink across = inkOf(renderer.cellCoverage('-', '-'));
  renderer.makeGlyphFont(kGothic, 26, 26, false, true);
  Ink down = inkOf(renderer.cellCoverage('-', '-'));
  EXPECT_GT(across.width(), across.height());
  EXPECT_GT(down.height(), down.width());
}

TEST(VerticalWriting, ACellTwiceAsHighStretchesTheGlyphDownwards) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 20, 40, false, true);
  Ink tall = inkOf(coverageOf(renderer, "口"));
  // The cell is 20 × 40, and an unstretched glyph would be about as high as it is wide. A ratio
  // above one and a half is possible only with stretching.
  EXPECT_GT(tall.height(), tall.width() * 3 / 2);
  EXPECT_LT(tall.bottom, 40);
  EXPECT_LT(tall.right, 20);
}

// ---- Ruby ----

TEST(Ruby, HorizontalReadingSitsAboveTheBaseInItsSteps) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, false);
  Surface screen = Surface::create24(200, 100);
  TextLayers layers = TextLayers::create(200, 100);
  // Two base characters at (40, 50) with pitch 26: span (5 × 26) / 2 = 65; reading of three
  // characters: step 65 × 2 / 7 = 18, centred by (18 − 13) / 2 = 2.
  const std::string reading = sjis("かんじ");
  // A default ruby style gives a 13 × 13 cell here, half of the text's 26.
  GlyphRect strip = renderer.drawRuby(40, 50, reading, 65, {}, {}, true, screen, &layers);
  EXPECT_EQ(strip.left, 40);
  EXPECT_EQ(strip.top, 50 - 13);
  EXPECT_EQ(strip.height, 13);
  // Two steps to the last character, the centring of 2, its cell of 13, and one more column, the
  // furthest that a shadow to the right can reach: 52 in total.
  EXPECT_EQ(strip.width, 2 * 18 + 2 + 13 + 1);
  Ink ink = inkOf(layers.coverage);
  EXPECT_GE(ink.top, 37);
  EXPECT_LT(ink.bottom, 50);
  // The first cell starts at 40 + 2, and the third ends 36 + 13 pixels after that.
  EXPECT_GE(ink.left, 42);
  EXPECT_LT(ink.right, 42 + 36 + 13);
  // Each character lies in its own step.
  for (int k = 0; k < 3; ++k) {
    // The cells are 13 wide in steps of 18, which leaves five empty columns between them. Ink in
    // each cell shows that the characters were not piled up at one place.
    int inked = 0;
    for (int y = 37; y < 50; ++y)
      for (int x = 42 + 18 * k; x < 42 + 18 * k + 13; ++x) inked += layers.coverage.rowFromTop(y)[x] > 64;
    EXPECT_GT(inked, 5) << "character " << k;
  }
}

TEST(Ruby, UsesItsOwnCellAndFaceAndCanStayUnrecorded) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, false);
  Surface screen = Surface::create24(200, 100);
  TextLayers layers = TextLayers::create(200, 100);
  // Width, height and face of the reading, in place of the values derived from the text's font.
  // The strip then starts at 50 − 12 = 38.
  RubyStyle ruby{10, 12, sjis("ＭＳ 明朝")};
  GlyphRect strip = renderer.drawRuby(40, 50, sjis("よ"), 39, {}, ruby, false, screen, nullptr);
  EXPECT_EQ(strip.top, 38);
  EXPECT_EQ(strip.height, 12);
  EXPECT_TRUE(inkOf(layers.coverage).empty());
  int inked = 0;
  // Steps by three to read the blue byte of each pixel, which is enough because the text is white.
  for (size_t i = 0; i < screen.pixels.size(); i += 3) inked += screen.pixels[i] > 64;
  EXPECT_GT(inked, 5);
  EXPECT_EQ(renderer.fontFile().path.filename(), "ipag.ttf");  // the text's font is unchanged
}

TEST(Ruby, VerticalReadingSitsOneCellToTheRight) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, true);
  Surface screen = Surface::create24(200, 200);
  TextLayers layers = TextLayers::create(200, 200);
  // Step = span / characters / 2 = 78 / 2 / 2 = 19, at least the ruby height 13; centred by 3.
  GlyphRect strip = renderer.drawRuby(100, 20, sjis("かな"), 78, {}, {}, false, screen, &layers);
  EXPECT_EQ(strip.left, 126);
  EXPECT_EQ(strip.top, 20);
  EXPECT_EQ(strip.width, 13);
  EXPECT_EQ(strip.height, 19 + 3 + 13);
  Ink ink = inkOf(layers.coverage);
  // The ink stays within the 13 columns from 126 to 138 and begins no higher than the centred
  // first cell, 20 + 3.
  EXPECT_GE(ink.left, 126);
  EXPECT_LT(ink.right, 139);
  EXPECT_GE(ink.top, 23);
}

TEST(Ruby, AnEmptyReadingDrawsNothing) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(kGothic, 26, 26, true, true);
  Surface screen = Surface::create24(50, 50);
  GlyphRect strip = renderer.drawRuby(10, 10, "", 40, {}, {}, true, screen, nullptr);
  EXPECT_EQ(strip.width, 0);
  // A lone single byte does not make up a two-byte character, so it is treated like an empty
  // reading and the strip has no width.
  EXPECT_EQ(renderer.drawRuby(10, 10, "x", 40, {}, {}, true, screen, nullptr).width, 0);
}

}  // namespace
}  // namespace torvane::text
