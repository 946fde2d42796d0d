// String sprites: the size of their cells, the colour and mask parts built from the glyph
// renderer's own coverage, the render modes, and the page sprites of the logsp commands.

#include "base/cp932.h"
#include "engine/engine.h"
#include "graphics/image_loader.h"
#include "graphics/mul_table.h"
#include "platform/headless/headless_platform.h"
#include "support/game_folder.h"
#include "support/in_process.h"
#include "support/scene_game.h"
#include "text/glyph_renderer.h"

#include <gtest/gtest.h>

namespace torvane::text {
namespace {

using base::sjis;
using graphics::Surface;
using testing::GameFolder;

// Builds sprites from ":s" text specifications and compares their pixels with coverage taken from
// a separate glyph renderer, so the expected values do not come from the sprite code. The fixture
// holds one engine and one surface: a test changes the engine's text or font settings, calls
// load(), then reads the result through pixel() and cellWidth(). Each cell is a colour half
// followed by a mask half of equal width. Later tests run whole scripts and look at a screenshot,
// at the page sprites' records, or just at the exit status.
class StringSprite : public ::testing::Test {
 public:
  GameFolder game;
  platform::HeadlessPlatform platform{{}, platform::TimeLimit{}};
  // Members are built in the order they stand here, and the engine takes both the platform and the
  // folder's path, so those two must stay above it.
  Engine engine{platform, game.path()};
  Surface surface;

  StringSprite() { engine.text.shadow = false; }

  // Converts to CP932 first because widths follow the byte count: テスト is nine bytes in UTF-8 but
  // six in CP932.
  bool load(const std::string& specification) { return graphics::load_image(engine, surface, sjis(specification)); }
  // Blue, green, red of a pixel, y from the top.
  const uint8_t* pixel(int x, int y) const { return surface.rowFromTop(y) + x * 3; }
  // Undoes the layout of the halves: two colours and a width of 288 give 288 / 2 / 2 = 72. Needs a
  // loaded surface, since a cell count of 0 would divide by zero.
  int cellWidth() const { return surface.width / surface.cell_count / 2; }
};

// The coverage the glyph renderer gives the pair of bytes in that font.
CellCoverage coverageOf(const std::string& faceSjis, int width, int height, bool bold, const std::string& twoBytes) {
  GlyphRenderer renderer;
  renderer.makeGlyphFont(faceSjis, width, height, bold, false);
  // The casts matter where char is signed: the lead byte of テ is 0x83 and would otherwise be
  // negative. The string must already be CP932 and hold two bytes.
  return renderer.cellCoverage(static_cast<unsigned char>(twoBytes[0]), static_cast<unsigned char>(twoBytes[1]));
}

struct SizeCase {
  const char* name;
  const char* specification;
  int cellWidth;
  int height;
  bool shadow = false;
  bool offset = false;
};

void PrintTo(const SizeCase& test, std::ostream* out) { *out << test.name; }

class StringSpriteSize : public StringSprite, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(StringSpriteSize, FollowsTheTextTheSizeGroupAndTheShadow) {
  const SizeCase& test = GetParam();
  engine.text.shadow = test.shadow;
  // Without a set offset the shadow costs one column and no row, so 72 × 24 becomes 73 × 24. An
  // offset of 3 and 2 costs that many columns and rows: 75 × 26.
  if (test.offset) {
    engine.text.shadowOffsetSet = true;
    engine.text.shadowDX = 3;
    engine.text.shadowDY = 2;
  }
  ASSERT_TRUE(load(test.specification));
  EXPECT_EQ(surface.cell_count, 2);
  EXPECT_EQ(surface.width, test.cellWidth * 2 * 2);
  EXPECT_EQ(surface.height, test.height);
  EXPECT_EQ(surface.trans_mode, graphics::kAlphaMask);
  EXPECT_EQ(surface.bitsPerPixel, 24);
}

// A byte takes half of font width plus spacing, so six bytes at 24 + 4 give 6 * 14 = 84. At 24 − 4
// they give 6 * 10 = 60, but the last character keeps its full 24, which adds 4 again: 64. An
// outline of 2 adds 2 both ways. Without a size group the window's font counts: two bytes at a
// pitch of 26 give 26.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringSpriteSize,
    ::testing::Values(SizeCase{"six_bytes_of_24", ":s/24,24,0;#ffffff#ff0000テスト", 72, 24},
                      SizeCase{"spacing", ":s/24,20,4;#ffffff#ff0000テスト", 84, 20},
                      SizeCase{"negative_spacing", ":s/24,24,-4;#ffffff#ff0000テスト", 64, 24},
                      SizeCase{"outlined", ":s/24,24,0,2;#ffffff#ff0000テスト", 74, 26},
                      SizeCase{"shadow_beside", ":s/24,24,0;#ffffff#ff0000テスト", 73, 24, true},
                      SizeCase{"shadow_offset", ":s/24,24,0;#ffffff#ff0000テスト", 75, 26, true, true},
                      SizeCase{"window_font", ":s#ffffff#ff0000ab", 26, 26}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StringSprite, CellsHoldTheColoursOverTheSharedMask) {
  ASSERT_TRUE(load(":s/24,24,0;#ffffff#ff0000テ"));
  // The offsets below are fixed for this width: white colour at column 0, its mask at 24, red
  // colour at 48, its mask at 72.
  ASSERT_EQ(cellWidth(), 24);
  const CellCoverage coverage = coverageOf(sjis("ＭＳ ゴシック"), 24, 24, engine.text.bold, sjis("テ"));
  ASSERT_EQ(coverage.width, 24);
  int inked = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int c = coverage.at(x, y);
      inked += c == 255;
      const uint8_t* white = pixel(x, y);
      const uint8_t* whiteMask = pixel(24 + x, y);
      const uint8_t* red = pixel(48 + x, y);
      const uint8_t* redMask = pixel(72 + x, y);
      // Cell 0 is white on black, premultiplied; cell 1 is red drawn over it.
      ASSERT_EQ(white[0], c);
      ASSERT_EQ(white[2], c);
      ASSERT_EQ(whiteMask[1], 255 - c);
      ASSERT_EQ(redMask[1], 255 - c);
      // Red goes over what is left of the white cell. At an edge with c = 128 about 128 * 127 /
      // 255, near 64, of the white remains, so green is about 64 and red about 192. At full ink no
      // white is left.
      const int under = graphics::kMulTable[c][255 - c];
      ASSERT_EQ(red[2], std::min(255, under + c)) << x << "," << y;
      ASSERT_EQ(red[1], under);
    }
  // A blank glyph would satisfy the comparisons above with c = 0 throughout, so some full ink is
  // required.
  EXPECT_GT(inked, 10);
}

TEST_F(StringSprite, OutlinedTextIsColouredInsideABlackRing) {
  ASSERT_TRUE(load(":s/24,24,0,2;#ff0000字"));
  ASSERT_EQ(cellWidth(), 26);
  ASSERT_EQ(surface.height, 26);
  const CellCoverage coverage = coverageOf(sjis("ＭＳ ゴシック"), 24, 24, engine.text.bold, sjis("字"));
  // Outlined text has hard edges, so coverage is cut at 128. Positions outside the glyph count as
  // blank, which the shifted lookups below need: they run from −2 to 25.
  auto inked = [&](int x, int y) { return x >= 0 && y >= 0 && x < 24 && y < 24 && coverage.at(x, y) >= 128; };
  int ring = 0;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) {
      // The character itself is drawn one pixel right and down, its outline at the four sides.
      const bool letter = inked(x - 1, y - 1);
      // Four copies of the letter, each one pixel off its place. Glyph pixel (5, 5) puts the
      // letter at (6, 6) and the outline at (6, 5), (5, 6), (7, 6) and (6, 7).
      const bool outline = inked(x - 1, y) || inked(x, y - 1) || inked(x - 2, y - 1) || inked(x - 1, y - 2);
      const uint8_t* colour = pixel(x, y);
      const uint8_t mask = pixel(26 + x, y)[0];
      ASSERT_EQ(colour[2], letter ? 255 : 0) << x << "," << y;
      ASSERT_EQ(colour[1], 0);
      // The ring is as black in the colour half as the empty surround, so the mask alone tells
      // them apart.
      ASSERT_EQ(mask, letter || outline ? 0 : 255) << x << "," << y;
      ring += outline && !letter;
    }
  EXPECT_GT(ring, 0);
}

TEST_F(StringSprite, ABlankTakesNoRoom) {
  ASSERT_TRUE(load(":s/24,24,0;#ffffffア イ"));
  const std::vector<uint8_t> spaced = surface.pixels;
  Surface other;
  ASSERT_TRUE(graphics::load_image(engine, other, sjis(":s/24,24,0;#ffffffアイ")));
  // The blank is a byte of the text, so the spaced sprite is 12 pixels wider; its drawing is the same.
  ASSERT_EQ(surface.width, other.width + 2 * 12);
  // 48 columns hold the whole unspaced text. イ must start at column 24 in both pictures; had the
  // blank moved it, it would start at 36 in the spaced one.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 48; ++x) {
      ASSERT_EQ(pixel(x, y)[0], other.rowFromTop(y)[x * 3]) << x << "," << y;
    }
}

TEST_F(StringSprite, WithoutSpfontTheEdgesAreHardAndWithItTheyAreSmooth) {
  auto softPixels = [&] {
    int soft = 0;
    for (int y = 0; y < surface.height; ++y)
      for (int x = 0; x < surface.width; ++x) soft += pixel(x, y)[0] != 0 && pixel(x, y)[0] != 255;
    return soft;
  };
  ASSERT_TRUE(load(":s#ffffff文字"));
  EXPECT_EQ(softPixels(), 0);
  EXPECT_EQ(cellWidth(), 4 * engine.text.pitchX / 2);
  // The pitch of 22 decides the width, not the glyph width of 20: four bytes give 4 * 22 / 2 = 44.
  engine.fonts.spriteFont = SpriteFont{true, sjis("ＭＳ 明朝"), 20, 20, 22, 20, 0, 0};
  surface.spec.clear();  // the specification is the cache key
  ASSERT_TRUE(load(":s#ffffff文字"));
  EXPECT_GT(softPixels(), 0);
  EXPECT_EQ(cellWidth(), 4 * 22 / 2);
  EXPECT_EQ(surface.height, 20);
}

TEST_F(StringSprite, TheSameSpecificationOnlyRewindsTheCell) {
  ASSERT_TRUE(load(":s/16,16,0;#ffffff#00ff00あ"));
  surface.cell = 1;
  const uint8_t* before = surface.pixels.data();
  ASSERT_TRUE(load(":s/16,16,0;#ffffff#00ff00あ"));
  EXPECT_EQ(surface.cell, 0);
  // The unchanged buffer address shows that the picture was kept and not built again.
  EXPECT_EQ(surface.pixels.data(), before);
  EXPECT_EQ(surface.is_text, 1);
}

TEST(StringSpriteOnScreen, ShowsTheBackgroundWhereTheTextHasNoInk) {
  GameFolder game;
  testing::writeSolidBmp(game, "bg.bmp", 640, 480, 0x0000FF);
  game.writeScript("0.txt", testing::gameScript("setwindow 21,16,23,16,26,26,0,2,20,1,0,#999999,0,0,639,479\nbg \"bg.bmp\",1\nlsp 1,\":s/24,24,0;#ffffff#ff0000字\",100,50\nprint 1\n"));
  testing::ScreenshotRun run = testing::runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  const CellCoverage coverage = coverageOf(sjis("ＭＳ ゴシック"), 24, 24, true, sjis("字"));
  int checked = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int c = coverage.at(x, y);
      // Partly covered pixels mix text and background, so they are left out; the count after the
      // loop makes sure that more than half of the 576 pixels were compared.
      if (c != 0 && c != 255) continue;
      EXPECT_EQ(run.image.at(100 + x, 50 + y), (c ? testing::Rgb{255, 255, 255} : testing::Rgb{0, 0, 255}));
      ++checked;
    }
  EXPECT_GT(checked, 300);
  EXPECT_EQ(run.image.at(99, 50), (testing::Rgb{0, 0, 255}));
}

// Page sprites, made in-process so the sprite record can be looked at; the window of 23 × 16
// characters of 26 × 26 at 26 × 28 without a shadow.
testing::InProcessRun runPageSprite(const std::string& body) {
  GameFolder game;
  game.writeScript("0.txt", testing::gameScript("setwindow 21,16,23,16,26,26,0,2,20,1,0,#999999,0,0,639,479\n" + body));
  return testing::runInProcess(game);
}

TEST(PageSprite, IsAsLargeAsTheWindowsPage) {
  testing::InProcessRun run = runPageSprite("logsp 10,\"text\",5,7\n");
  ASSERT_FALSE(run.error) << run.error->message;
  const graphics::SpriteSlot& sprite = run.engine->graphics.sprites[10];
  EXPECT_EQ(sprite.name, "bklg");
  EXPECT_EQ(sprite.visible, 1);
  EXPECT_EQ(sprite.x, 5);
  EXPECT_EQ(sprite.y, 7);
  // 23 characters * 26 + 2 = 600 and 16 lines * 28 + 2 = 450, whatever the length of the text. The
  // width doubles for the mask.
  EXPECT_EQ(sprite.surface.width, 600 * 2);
  EXPECT_EQ(sprite.surface.height, 450);
  EXPECT_EQ(sprite.surface.cell_count, 1);
  EXPECT_EQ(sprite.surface.cell_wait, 9999);
  EXPECT_EQ(sprite.surface.is_text, 0);
  EXPECT_EQ(sprite.surface.alpha, 255);
}

TEST(PageSprite, TheSecondFormIsSizedWithItsFontAndPutsTheWindowsBack) {
  testing::InProcessRun run = runPageSprite("logsph2 10,\"text\",0,0,20,20,0,4,#ffffff,#00ff00,#0000ff\n");
  ASSERT_FALSE(run.error) << run.error->message;
  const graphics::SpriteSlot& sprite = run.engine->graphics.sprites[10];
  EXPECT_EQ(sprite.visible, 0);
  EXPECT_EQ(sprite.surface.cell_count, 3);
  EXPECT_EQ(sprite.surface.width, (23 * 20 + 2) * 2 * 3);
  EXPECT_EQ(sprite.surface.height, 16 * 24 + 2);
  // The command brings its own font of 20 × 20, so the window must have its own metrics back, or
  // later text would be laid out with the sprite's.
  const TextState& window = run.engine->text;
  EXPECT_EQ(window.fontWidth, 26);
  EXPECT_EQ(window.fontHeight, 26);
  EXPECT_EQ(window.pitchX, 26);
  EXPECT_EQ(window.pitchY, 28);
}

TEST(PageSprite, DrawsThePageWithTheWindowsFontInEachColour) {
  testing::InProcessRun run = runPageSprite("logsp 10,\"字\",0,0,#00ff00\n");
  ASSERT_FALSE(run.error) << run.error->message;
  const Surface& picture = run.engine->graphics.sprites[10].surface;
  const CellCoverage coverage = coverageOf(sjis("ＭＳ ゴシック"), 26, 26, true, sjis("字"));
  const int cell = picture.width / 2;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x) {
      const int c = coverage.at(x, y);
      ASSERT_EQ(picture.rowFromTop(y)[x * 3 + 1], c) << x << "," << y;
      ASSERT_EQ(picture.rowFromTop(y)[x * 3 + 2], 0);
      ASSERT_EQ(picture.rowFromTop(y)[(cell + x) * 3], 255 - c);
    }
}

}  // namespace
}  // namespace torvane::text

namespace torvane::text {
namespace {

TEST(StringSpriteLimits, AbsurdSizesAndAShadowWithoutRoomStayInsideThePictures) {
  GameFolder game;
  // Each sprite takes one part of the size arithmetic to an extreme: zero, huge, narrow but tall,
  // negative. At a spacing of −100 six bytes would come to 6 * (24 − 100) / 2 = −228 pixels. The
  // final print makes the run draw as well as build, and the exit status is all that is compared.
  game.writeScript("0.txt", testing::gameScript(
                                "lsp 1,\":s/0,0,0;#ffffffabc\",0,0\n"
                                "lsp 2,\":s/20000,20000,0;#ffffffab\",0,0\n"
                                "lsp 3,\":s/2,20000,0;#ffffffab\",0,0\n"
                                "lsp 4,\":s/-5,-5,-5;#ffffffab\",0,0\n"
                                "lsp 5,\":s/24,24,-100;#ffffffabcdef\",0,0\n"
                                "lsp 6,\":s/24,24,0,7;#ffffffab\",0,0\n"
                                // The spfont shadow is on, the window's is off: no room is made for it.
                                "setwindow 21,16,23,16,26,26,0,2,20,1,0,#999999,0,0,639,479\n"
                                "lsp 7,\":s#ffffffabcd\",0,0\n"
                                "logsp2 8,\"abc\",0,0,5000,5000,0,0\n"
                                "logsp2 9,\"abc\",0,0,-5,-5,-30,-30\n"
                                "print 1\n",
                                "spfont \"x\",16,16,0,0,1,1"));
  testing::RunResult run = testing::runHeadless(game);
  EXPECT_EQ(run.status, 0) << run.standardError;
}

}  // namespace
}  // namespace torvane::text
