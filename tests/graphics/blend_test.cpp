// Blending: every kernel set against the MulTable formulas over all byte combinations, whole
// sprites against a per-pixel model of the formulas, and the drawing edge cases.

#include "graphics/blend_kernels.h"
#include "graphics/draw.h"
#include "graphics/mul_table.h"

#include <gtest/gtest.h>

#include <random>

namespace torvane::graphics {
// Beside the kernel type's own namespace, where the test framework looks for it.
void PrintTo(const BlendKernels* kernels, std::ostream* out) { *out << kernels->name; }
}  // namespace torvane::graphics

namespace torvane::testing {
namespace {

using namespace graphics;
// The first index is a colour byte and the second its weight. A blend adds two looked-up terms
// whose weights sum to 255, each already rounded by the table, so an expectation rewritten as one
// division need not agree with the kernels.
const MulTable& T = kMulTable;

// The parameter is one kernel set. Each TEST_P below runs once for every set in
// availableKernels(), so all of them are held to identical bytes.
class KernelSet : public ::testing::TestWithParam<const BlendKernels*> {};

// For every mask value, a row of 65536 pixels takes every (source, destination) byte pair in
// each channel: all 2^24 combinations of s, d and m.
TEST_P(KernelSet, MaskRowMatchesTheTableForAllBytes) {
  const BlendKernels& kernels = *GetParam();
  const int pixels = 65536;
  // One Surface row: colour half, then the mask half, as the kernel reads it.
  std::vector<uint8_t> row(static_cast<size_t>(pixels) * 6);
  std::vector<uint8_t> destination(static_cast<size_t>(pixels) * 3);
  uint8_t* colour = row.data();
  // The mask half starts right after the colour half, 65536 * 3 bytes in.
  uint8_t* mask = row.data() + pixels * 3;
  for (int m = 0; m < 256; ++m) {
    for (int i = 0; i < pixels; ++i) {
      // i counts through all pairs, with s in the low byte and d in the high one. For i = 0x1234,
      // blue blends 0x34 over 0x12, green 0x12 over 0x34 and red 0xCB over 0xED, so a kernel that
      // mixes up channels is noticed.
      int s = i & 0xFF, d = i >> 8;
      colour[i * 3] = static_cast<uint8_t>(s);
      colour[i * 3 + 1] = static_cast<uint8_t>(d);
      colour[i * 3 + 2] = static_cast<uint8_t>(255 - s);
      destination[i * 3] = static_cast<uint8_t>(d);
      destination[i * 3 + 1] = static_cast<uint8_t>(s);
      destination[i * 3 + 2] = static_cast<uint8_t>(255 - d);
      mask[i * 3] = static_cast<uint8_t>(m);
      mask[i * 3 + 1] = static_cast<uint8_t>(i * 7);  // only the blue byte counts
      mask[i * 3 + 2] = static_cast<uint8_t>(i * 13);
    }
    // The kernel blends in place, so the old destination has to be kept for the formula. The loop
    // above refills the destination for the next mask value.
    std::vector<uint8_t> before = destination;
    kernels.maskRow(destination.data(), colour, mask, pixels);
    for (int i = 0; i < pixels * 3; ++i) {
      // The mask is inverted: 0 gives the source the full weight of 255, and 255 leaves it none.
      uint8_t expected = static_cast<uint8_t>(T[colour[i]][255 - m] + T[before[i]][m]);
      // FAIL leaves the test at the first wrong byte, so a broken kernel gives one message and not
      // thousands.
      if (destination[i] != expected)
        FAIL() << kernels.name << " m=" << m << " s=" << int{colour[i]} << " d=" << int{before[i]} << ": "
               << int{destination[i]} << " instead of " << int{expected};
    }
  }
}

// Rows of every length up to a few vector steps: where the vectors stop and the bytes after
// them are blended one by one. Mask values include the all-opaque and all-clear runs the
// kernels may pass over whole.
TEST_P(KernelSet, MaskRowOfEveryShortLengthMatchesTheTable) {
  const BlendKernels& kernels = *GetParam();
  // The fixed seed repeats the same rows in every run and for every kernel set, so a failing width
  // can be reproduced.
  std::mt19937 random(11);
  for (int pixels = 1; pixels <= 200; ++pixels) {
    std::vector<uint8_t> row(static_cast<size_t>(pixels) * 6), destination(static_cast<size_t>(pixels) * 3);
    for (uint8_t& byte : row) byte = static_cast<uint8_t>(random());
    for (uint8_t& byte : destination) byte = static_cast<uint8_t>(random());
    uint8_t* mask = row.data() + pixels * 3;
    const int run = static_cast<int>(random() % 3);  // 0: mixed, 1: all 255, 2: all 0
    // Just the blue byte of each mask pixel is forced; the other two stay random and must have no
    // influence.
    for (int x = 0; x < pixels && run != 0; ++x) mask[x * 3] = run == 1 ? 255 : 0;
    std::vector<uint8_t> expected = destination;
    for (int i = 0; i < pixels * 3; ++i) {
      // All three channels use the blue mask byte of their pixel: byte 7 belongs to the pixel that
      // starts at byte 6.
      int m = mask[i - i % 3];
      // Worked out before the call, while destination still holds the bytes to be blended.
      expected[i] = static_cast<uint8_t>(T[row[i]][255 - m] + T[destination[i]][m]);
    }
    kernels.maskRow(destination.data(), row.data(), mask, pixels);
    ASSERT_EQ(destination, expected) << kernels.name << " width " << pixels << " run " << run;
  }
}

TEST_P(KernelSet, AlphaRowMatchesTheTableForAllBytes) {
  const BlendKernels& kernels = *GetParam();
  // One pixel more than 65536 / 3 gives 65538 bytes, enough for every source and destination pair.
  // The last two bytes start the count again, which is why the expectation masks i >> 8.
  const int pixels = 65536 / 3 + 1;
  std::vector<uint8_t> source(static_cast<size_t>(pixels) * 3), destination(source.size());
  for (int alpha = 0; alpha < 256; ++alpha) {
    for (size_t i = 0; i < source.size(); ++i) {
      source[i] = static_cast<uint8_t>(i & 0xFF);
      destination[i] = static_cast<uint8_t>(i >> 8);
    }
    kernels.alphaRow(destination.data(), source.data(), pixels, alpha);
    for (size_t i = 0; i < source.size(); ++i) {
      // Here alpha weights the source directly, the opposite sense to the mask row: 255 is all
      // source and 0 all destination.
      uint8_t expected = static_cast<uint8_t>(T[i & 0xFF][alpha] + T[(i >> 8) & 0xFF][255 - alpha]);
      if (destination[i] != expected)
        FAIL() << kernels.name << " alpha=" << alpha << " byte " << i << ": " << int{destination[i]} << " instead of "
               << int{expected};
    }
  }
}

// A pixel is the key only when all three bytes match; rows of every length up to a few vectors
// cover the vector ends and the bytes before and after them.
TEST_P(KernelSet, KeyRowKeepsExactlyTheKeyPixels) {
  const BlendKernels& kernels = *GetParam();
  const uint8_t key[3] = {10, 20, 30};
  std::mt19937 random(7);
  for (int pixels = 1; pixels <= 100; ++pixels) {
    std::vector<uint8_t> source(static_cast<size_t>(pixels) * 3), destination(source.size());
    for (int x = 0; x < pixels; ++x) {
      // Kinds 0 to 2 spoil blue, green or red alone, 3 gives blue a random value that may happen
      // to be the key's, and 4 leaves an exact key pixel.
      int kind = static_cast<int>(random() % 5);
      uint8_t* pixel = source.data() + x * 3;
      pixel[0] = key[0], pixel[1] = key[1], pixel[2] = key[2];
      if (kind < 3) pixel[kind] ^= 1;  // one byte off: not the key
      if (kind == 3) pixel[0] = static_cast<uint8_t>(random());
    }
    for (uint8_t& byte : destination) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> expected = destination;
    for (int x = 0; x < pixels; ++x) {
      const uint8_t* pixel = source.data() + x * 3;
      // The key's bytes are in memory order, blue first. A pixel that matches all three leaves the
      // destination as it was; any other is copied whole.
      if (pixel[0] != key[0] || pixel[1] != key[1] || pixel[2] != key[2])
        std::copy(pixel, pixel + 3, expected.begin() + x * 3);
    }
    kernels.keyRow(destination.data(), source.data(), pixels, key);
    ASSERT_EQ(destination, expected) << kernels.name << " width " << pixels;
  }
}

// Long runs of key pixels and of pixels sharing no byte with the key, as sprites have them,
// let a kernel decide whole vectors at once; runs of every length start at every phase.
TEST_P(KernelSet, KeyRowWithRunsOfKeyAndOtherPixels) {
  const BlendKernels& kernels = *GetParam();
  const uint8_t key[3] = {255, 0, 255};
  std::mt19937 random(3);
  for (int pixels = 1; pixels <= 300; ++pixels) {
    std::vector<uint8_t> source(static_cast<size_t>(pixels) * 3), destination(source.size());
    for (int x = 0; x < pixels;) {
      // Each pass picks the kind of one run and the inner loop moves x past it, so the outer loop
      // has no step of its own. A run has 1 to 40 pixels and is cut at the row's end; neighbours
      // of the same kind join into longer ones.
      const bool keyRun = random() % 2 == 0;
      for (int end = std::min(pixels, x + 1 + static_cast<int>(random() % 40)); x < end; ++x) {
        uint8_t* pixel = source.data() + x * 3;
        // The other pixels hold 1 to 254, never the 0 or 255 of the key, so no byte of theirs
        // matches.
        for (int c = 0; c < 3; ++c) pixel[c] = keyRun ? key[c] : static_cast<uint8_t>(1 + random() % 254);
      }
    }
    for (uint8_t& byte : destination) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> expected = destination;
    for (int x = 0; x < pixels; ++x) {
      const uint8_t* pixel = source.data() + x * 3;
      if (pixel[0] != key[0] || pixel[1] != key[1] || pixel[2] != key[2])
        std::copy(pixel, pixel + 3, expected.begin() + x * 3);
    }
    kernels.keyRow(destination.data(), source.data(), pixels, key);
    ASSERT_EQ(destination, expected) << kernels.name << " width " << pixels;
  }
}

// The range's two ends come from separate calls, so availableKernels() has to return the same
// lasting list each time. The kernel names become part of the test names, so they must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Available, KernelSet, ::testing::ValuesIn(availableKernels().begin(), availableKernels().end()),
                         [](const auto& info) { return std::string(info.param->name); });

// --- whole sprites against a per-pixel model ---

Surface randomSurface(int width, int height, std::mt19937& random) {
  Surface surface = Surface::create24(width, height);
  // This fills whatever padding the rows have as well; at() never looks there.
  for (uint8_t& byte : surface.pixels) byte = static_cast<uint8_t>(random());
  return surface;
}

// The channels are ints so that formulas can add without wrapping at 256. The order is blue,
// green, red, as in memory, which matters for every braced colour below.
struct Pixel {
  int b, g, r;
};

// Counts y from the top and assumes three bytes per pixel. Nothing checks the range, so callers
// must stay inside the surface.
Pixel at(const Surface& surface, int x, int y) {
  const uint8_t* p = surface.rowFromTop(y) + x * 3;
  return {p[0], p[1], p[2]};
}

// The expected result of draw_sprite at destination pixel (x, y), from the formulas alone.
Pixel modelSprite(const Surface& source, const Surface& before, int left, int top, int x, int y) {
  Pixel d = at(before, x, y);
  // cell_width is the part of a cell that is drawn, while slotWidth is the distance from one cell
  // to the next. They differ for a mask image, whose slot also holds the mask: with slots of 20
  // and a drawn width of 10, pixel 3 of cell 1 is column 23 and its mask column 33.
  int cw = cell_width(source);
  int sx = x - left, sy = y - top;
  // Outside the drawn cell the old pixel is expected, so the test also catches writes beyond the
  // sprite.
  if (sx < 0 || sx >= cw || sy < 0 || sy >= source.height) return d;
  int column = source.cell * slotWidth(source) + sx;
  Pixel s = at(source, column, sy);
  int A = source.alpha;
  auto each = [&](auto formula) { return Pixel{formula(s.b, d.b), formula(s.g, d.g), formula(s.r, d.r)}; };
  if (source.trans_mode == kAlphaMask) {
    int m = at(source, column + cw, sy).b;
    // A negative alpha means that the sprite has no overall alpha, leaving the mask alone to
    // decide.
    if (A < 0) return each([&](int sv, int dv) { return T[sv][255 - m] + T[dv][m]; });
    // Mask and alpha are first combined into one opacity through the table and only then applied.
    // Applying them one after the other would round differently.
    int opacity = T[255 - m][A];
    return each([&](int sv, int dv) { return T[sv][opacity] + T[dv][255 - opacity]; });
  }
  if (source.trans_mode != kCopy) {
    // The corner keys come from the corners of the whole image, not of the current cell, so all
    // cells of a sprite share one key.
    Pixel key = source.trans_mode == kTopLeftKey    ? at(source, 0, 0)
                : source.trans_mode == kTopRightKey ? at(source, source.width - 1, 0)
                                                    : Pixel{source.key_blue, source.key_green, source.key_red};
    // The key is tested before alpha: a key pixel stays untouched however opaque the sprite is.
    if (s.b == key.b && s.g == key.g && s.r == key.r) return d;
  }
  if (A < 0) return s;
  return each([&](int sv, int dv) { return T[sv][A] + T[dv][255 - A]; });
}

struct SpriteCase {
  const char* name;
  int mode;
  // -1 takes the paths without alpha; 0 to 255 is the weight of the source.
  int alpha;
};

void PrintTo(const SpriteCase& test, std::ostream* out) { *out << test.name; }

class SpriteModel : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteModel, RandomImagesMatchTheFormulas) {
  std::mt19937 random(42);
  for (int round = 0; round < 12; ++round) {
    int cells = 1 + static_cast<int>(random() % 3);
    // Slots of 8 to 97 pixels on a destination 120 wide let the drawn rows be both shorter and
    // longer than a few vector steps.
    int slot = 8 + static_cast<int>(random() % 90);
    Surface source = randomSurface(slot * cells, 5 + static_cast<int>(random() % 40), random);
    source.trans_mode = GetParam().mode;
    source.alpha = GetParam().alpha;
    source.cell_count = cells;
    source.cell = static_cast<int>(random() % cells);
    // The same key as the bytes 3, 2, 1 that pick 0 writes below, in memory order.
    source.key_red = 1, source.key_green = 2, source.key_blue = 3;
    // Plenty of key pixels and of masks 0 and 255, the kernels' early exits.
    for (int y = 0; y < source.height; ++y)
      for (int x = 0; x < source.width; ++x) {
        uint8_t* p = source.rowFromTop(y) + x * 3;
        int pick = static_cast<int>(random() % 4);
        if (pick == 0) p[0] = 3, p[1] = 2, p[2] = 1;
        // Row 0 is complete before any later row copies its first pixel, so the copies equal the
        // final top-left key.
        if (pick == 1 && y > 0) std::copy_n(source.rowFromTop(0), 3, p);
        // For a mask image these two picks give opaque and clear mask pixels, because only the
        // blue byte counts.
        if (pick == 2) p[0] = 0;
        if (pick == 3) p[0] = 255;
      }
    Surface destination = randomSurface(120, 60, random);
    Surface before = destination;
    // left runs from -30 to 109 and top from -20 to 59, so sprites get clipped at all four edges
    // and some may miss the surface altogether.
    int left = static_cast<int>(random() % 140) - 30, top = static_cast<int>(random() % 80) - 20;
    draw_sprite(source, destination, std::nullopt, left, top);
    for (int y = 0; y < destination.height; ++y)
      for (int x = 0; x < destination.width; ++x) {
        // The whole destination is checked, not just the sprite's rectangle.
        Pixel want = modelSprite(source, before, left, top, x, y), got = at(destination, x, y);
        ASSERT_TRUE(want.b == got.b && want.g == got.g && want.r == got.r)
            << "round " << round << " pixel " << x << "," << y;
      }
  }
}

// Copy and mask appear with and without alpha because modelSprite has a separate formula for each.
// The three kinds of key differ there only in where the key comes from, so each appears once.
INSTANTIATE_TEST_SUITE_P(Modes, SpriteModel,
                         ::testing::Values(SpriteCase{"copy", kCopy, -1}, SpriteCase{"copy_alpha", kCopy, 77},
                                           SpriteCase{"top_left_key", kTopLeftKey, -1},
                                           SpriteCase{"top_right_key_alpha", kTopRightKey, 200},
                                           SpriteCase{"explicit_key", kExplicitKey, -1},
                                           SpriteCase{"mask", kAlphaMask, -1},
                                           SpriteCase{"mask_alpha", kAlphaMask, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- edge cases ---

Surface solid(int width, int height, Pixel colour) {
  Surface surface = Surface::create24(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = surface.rowFromTop(y) + x * 3;
      p[0] = static_cast<uint8_t>(colour.b), p[1] = static_cast<uint8_t>(colour.g), p[2] = static_cast<uint8_t>(colour.r);
    }
  return surface;
}

// A 1-cell alpha image: colour on the left, mask value m on the right.
Surface maskSprite(Pixel colour, int m) {
  Surface sprite = solid(2, 1, colour);
  // Three bytes in is column 1, the mask half of this image of two columns.
  uint8_t* mask = sprite.rowFromTop(0) + 3;
  mask[0] = mask[1] = mask[2] = static_cast<uint8_t>(m);
  sprite.trans_mode = kAlphaMask;
  return sprite;
}

TEST(DrawSprite, MaskValuesOpaqueTransparentAndHalf) {
  Pixel colour{200, 100, 50};
  Surface black = Surface::create24(1, 1), grey = solid(1, 1, {9, 9, 9});
  // The mask counts transparency, so 0 is the opaque sprite and 255 the clear one.
  Surface opaque = maskSprite(colour, 0), clear = maskSprite(colour, 255), half = maskSprite(colour, 128);
  draw_sprite(opaque, grey, std::nullopt, 0, 0);
  EXPECT_EQ(at(grey, 0, 0).b, 200);
  Surface untouched = solid(1, 1, {9, 9, 9});
  draw_sprite(clear, untouched, std::nullopt, 0, 0);
  EXPECT_EQ(at(untouched, 0, 0).r, 9);
  draw_sprite(half, black, std::nullopt, 0, 0);
  // A mask of 128 leaves the source a weight of 255 - 128 = 127, and the black destination adds
  // nothing.
  EXPECT_EQ(at(black, 0, 0).b, T[200][127]);
  EXPECT_EQ(at(black, 0, 0).r, T[50][127]);
}

TEST(DrawSprite, CopyAlphaZeroLeavesAndFullCopies) {
  Surface sprite = solid(1, 1, {1, 2, 3});
  Surface destination = solid(1, 1, {90, 90, 90});
  sprite.alpha = 0;
  draw_sprite(sprite, destination, std::nullopt, 0, 0);
  EXPECT_EQ(at(destination, 0, 0).b, 90);
  sprite.alpha = 255;
  draw_sprite(sprite, destination, std::nullopt, 0, 0);
  EXPECT_EQ(at(destination, 0, 0).b, 1);
}

TEST(DrawSprite, LeftClipShowsTheCellFromItsEleventhColumn) {
  Surface sprite = Surface::create24(20, 1);
  for (int x = 0; x < 20; ++x) sprite.rowFromTop(0)[x * 3] = static_cast<uint8_t>(x);
  sprite.trans_mode = kCopy;
  Surface screen = Surface::create24(30, 1);
  // With left at -10, screen column x shows sprite column x + 10: column 0 holds 10 and column 9
  // holds 19.
  draw_sprite(sprite, screen, std::nullopt, -10, 0);
  EXPECT_EQ(at(screen, 0, 0).b, 10);
  EXPECT_EQ(at(screen, 9, 0).b, 19);
}

TEST(DrawSprite, CellBeyondTheLastIsStoredAsTheLast) {
  Surface sprite = Surface::create24(6, 1);
  for (int x = 0; x < 6; ++x) sprite.rowFromTop(0)[x * 3] = static_cast<uint8_t>(x + 1);
  sprite.trans_mode = kCopy;
  sprite.cell_count = 3;
  sprite.cell = 7;
  Surface screen = Surface::create24(2, 1);
  draw_sprite(sprite, screen, std::nullopt, 0, 0);
  // draw_sprite writes the corrected cell back into the sprite, so the caller sees it change.
  // Three cells in six columns are 2 wide; cell 2 starts at column 4, whose blue is 5.
  EXPECT_EQ(sprite.cell, 2);
  EXPECT_EQ(at(screen, 0, 0).b, 5);
}

TEST(DrawSprite, StringSpriteMaskAddsAndSaturates) {
  Surface sprite = maskSprite({255, 255, 255}, 100);
  sprite.rowFromTop(0)[0] = 40;  // blue of the text colour
  // For text the source is added at full strength and the mask scales only the destination. Blue
  // becomes 40 + 98 = 138, while green would be 255 + 98 and has to stop at 255 instead of
  // wrapping.
  sprite.is_text = 1;
  Surface destination = solid(1, 1, {250, 250, 250});
  draw_sprite(sprite, destination, std::nullopt, 0, 0);
  EXPECT_EQ(at(destination, 0, 0).b, std::min(255, 40 + 250 * 100 / 255));
  EXPECT_EQ(at(destination, 0, 0).g, 255);
}

TEST(DrawSprite, PalettedSourceWithKeyIndex) {
  Surface sprite;
  create_blank(sprite, 2, 1, 8);
  // A palette entry takes four bytes, with blue first and red third.
  sprite.palette[1 * 4 + 2] = 77;  // entry 1: red 77
  sprite.palette[2 * 4] = 66;      // entry 2: blue 66
  sprite.rowFromTop(0)[0] = 1;
  sprite.rowFromTop(0)[1] = 2;
  sprite.trans_mode = kExplicitKey;
  // Paletted pixels are matched by index, not by colour. Pixel 1 has index 2, so the destination's
  // 5 stays where 66 would otherwise appear.
  sprite.key_index = 2;
  Surface destination = solid(2, 1, {5, 5, 5});
  draw_sprite(sprite, destination, std::nullopt, 0, 0);
  EXPECT_EQ(at(destination, 0, 0).r, 77);
  EXPECT_EQ(at(destination, 1, 0).b, 5);
}

TEST(DrawSprite, UnsupportedDepthsAndAlphaOnPalettedDrawNothing) {
  Surface destination = solid(4, 4, {5, 5, 5});
  Surface before = destination;
  Surface sixteen;
  create_blank(sixteen, 4, 4, 16);
  draw_sprite(sixteen, destination, std::nullopt, 0, 0);
  Surface paletted;
  create_blank(paletted, 4, 4, 8);
  // The 8-bit surface is refused for its mask mode, not its depth: the test above draws one with a
  // key.
  paletted.trans_mode = kAlphaMask;
  draw_sprite(paletted, destination, std::nullopt, 0, 0);
  EXPECT_EQ(destination.pixels, before.pixels);
}

// A 4 × 2 cell with a distinct value in every pixel.
Surface numberedCell() {
  Surface cell = Surface::create24(4, 2);
  // The top row holds 10 to 13 and the bottom row 14 to 17, so a value on the screen tells which
  // source pixel it came from. Zero is left to mean that nothing was drawn.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) cell.rowFromTop(y)[x * 3] = static_cast<uint8_t>(10 + y * 4 + x);
  cell.trans_mode = kCopy;
  cell.alpha = 255;
  return cell;
}

TEST(DrawRotated, UnrotatedCopiesTheCellCentred) {
  Surface cell = numberedCell();
  Surface screen = Surface::create24(10, 10);
  // The two scales are percentages, so 100 keeps the size, and the angle is in degrees.
  draw_rotated(cell, screen, 5, 5, 100, 100, 0);
  // Centre (5, 5) takes source (2, 1): the cell spans columns 3 … 6 and rows 4 … 5.
  EXPECT_EQ(at(screen, 3, 4).b, 10);
  EXPECT_EQ(at(screen, 6, 5).b, 17);
  EXPECT_EQ(at(screen, 2, 4).b, 0);
  EXPECT_EQ(at(screen, 7, 5).b, 0);
}

TEST(DrawRotated, QuarterTurnMovesTheTopEdgeToTheLeft) {
  Surface cell = numberedCell();
  Surface screen = Surface::create24(10, 10);
  draw_rotated(cell, screen, 5, 5, 100, 100, 90);
  // The 4 × 2 cell stands 2 wide: its top row in the left column, read from the cell's right
  // end at the top downwards. The box of radius 2 cuts off the cell's first column here.
  EXPECT_EQ(at(screen, 4, 4).b, 13);
  // At 90 degrees screen (x, y) reads source column 2 - (y - 5) and row 1 + (x - 5). Here that is
  // column 1 of row 0, so 11. Source column 0 would land on row 7, just past the box.
  EXPECT_EQ(at(screen, 4, 6).b, 11);
  EXPECT_EQ(at(screen, 5, 4).b, 17);
  EXPECT_EQ(at(screen, 5, 6).b, 15);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(at(screen, 3, y).b, 0);
    EXPECT_EQ(at(screen, 6, y).b, 0);
  }
}

TEST(DrawMatrix, IdentityEqualsUnrotatedAndDegenerateDrawsNothing) {
  Surface cell = numberedCell();
  Surface rotated = Surface::create24(10, 10), matrix = Surface::create24(10, 10);
  draw_rotated(cell, rotated, 5, 5, 100, 100, 0);
  // The matrix is in thousandths, so 1000, 0, 0, 1000 is the identity and matches the scales of
  // 100 percent.
  draw_matrix(cell, matrix, 5, 5, 1000, 0, 0, 1000);
  EXPECT_EQ(rotated.pixels, matrix.pixels);
  Surface empty = Surface::create24(10, 10);
  // An all-zero matrix cannot be inverted, so no screen pixel has a source pixel to read.
  draw_matrix(cell, empty, 5, 5, 0, 0, 0, 0);
  EXPECT_EQ(empty.pixels, Surface::create24(10, 10).pixels);
}

TEST(DrawRotated, CopyWithAlphaDarkensAndKeyedPixelsStay) {
  Surface cell = numberedCell();
  cell.alpha = 128;
  Surface screen = solid(10, 10, {200, 200, 200});
  draw_rotated(cell, screen, 5, 5, 100, 100, 0);
  // In copy mode alpha scales the source alone and the old 200 does not show through, unlike in
  // draw_sprite, where the destination takes the remaining weight.
  EXPECT_EQ(at(screen, 3, 4).b, T[128][10]);
  cell.trans_mode = kTopLeftKey;
  cell.alpha = 255;
  Surface keyed = solid(10, 10, {200, 200, 200});
  draw_rotated(cell, keyed, 5, 5, 100, 100, 0);
  // The cell's first pixel, 10, is the key and leaves 200 in place; its neighbour 11 differs in
  // blue and is drawn.
  EXPECT_EQ(at(keyed, 3, 4).b, 200);
  EXPECT_EQ(at(keyed, 4, 4).b, 11);
}

TEST(DrawRotated, ZeroTinyAndHugeArgumentsDrawOnlyWhatFits) {
  Surface cell = numberedCell();
  Surface screen = Surface::create24(10, 10);
  const Surface blank = Surface::create24(10, 10);
  // A scale of zero, a cell shrunk to one percent and a centre far off the screen must all draw
  // nothing. The extreme values also exercise the arithmetic near the limits of 32 bits.
  draw_rotated(cell, screen, 5, 5, 0, 100, 0);
  draw_rotated(cell, screen, 5, 5, 1, 1, 45);
  draw_rotated(cell, screen, 0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF);
  EXPECT_EQ(screen.pixels, blank.pixels);
  // Enormous magnification covers the screen with cell pixels, nothing else.
  draw_matrix(cell, screen, 5, 5, 0x7FFFFFFF, -0x7FFFFFFF, 3, 0x7FFFFFFF);
  // One axis shrinks to a thousandth while the other grows a thousandfold. The determinant equals
  // that of the identity, so the distortion does not show in it.
  draw_matrix(cell, screen, 5, 5, 1, 0, 0, 1000000);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      int value = at(screen, x, y).b;
      // Both draws land on the same screen, so 0 still means uncovered. A value outside 10 to 17
      // could only have been read from outside the cell.
      EXPECT_TRUE(value == 0 || (value >= 10 && value <= 17)) << value;
    }
}

}  // namespace
}  // namespace torvane::testing
