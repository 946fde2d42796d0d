// Surfaces: layout arithmetic, MulTable, reset rules, and the BMP reader over every depth,
// header form and the damaged files it must refuse.

#include "graphics/mul_table.h"
#include "graphics/surface.h"
#include "support/game_folder.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

namespace torvane::testing {
namespace {

using namespace graphics;

// Checks the arithmetic of surfaces and, at greater length, the BMP reader, which turns a file
// into an 8-bit paletted or a 24-bit surface or refuses it with a reason. Cases describe a file
// through BmpOptions, bmpFile writes it, bytesOf lends its bytes to load_bmp_memory, and the
// pixels are compared with values computed from the same description. An empty reason means no
// error. bytesOf copies nothing, so the string has to live until the reader returns, as a
// temporary in the same expression does.
std::span<const uint8_t> bytesOf(const std::string& file) {
  return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

// Rows are padded to a multiple of four bytes: 640 * 3 = 1920 needs nothing, 3 * 3 = 9 becomes 12.
// They are stored bottom first, so the top row lies at 1920 * 479.
TEST(SurfaceLayout, StrideRowOffsetAndCellWidth) {
  EXPECT_EQ(Surface::create24(640, 2).stride, 1920);
  EXPECT_EQ(Surface::create24(3, 2).stride, 12);
  Surface screen = Surface::create24(640, 480);
  EXPECT_EQ(row_offset(screen, 0), 1920u * 479);
  EXPECT_EQ(screen.image_size, 1920u * 480);

  // 300 pixels over three cells make slots of 100, and an alpha mask takes half of each slot,
  // leaving 50 to draw. Without a mask, 301 over two cells gives 150 and the odd pixel is dropped.
  Surface sprite = Surface::create24(300, 10);
  sprite.trans_mode = kAlphaMask;
  sprite.cell_count = 3;
  EXPECT_EQ(slotWidth(sprite), 100);
  EXPECT_EQ(cell_width(sprite), 50);
  Surface wide = Surface::create24(301, 10);
  wide.cell_count = 2;
  EXPECT_EQ(cell_width(wide), 150);
}

TEST(SurfaceLayout, MulTableValues) {
  for (int x = 0; x < 256; ++x) EXPECT_EQ(kMulTable[255][x], x);
  EXPECT_EQ(kMulTable[128][255], 128);
  EXPECT_EQ(kMulTable[1][254], 0);
  EXPECT_EQ(kMulTable[200][100], 78);
  EXPECT_EQ(kMulTable[100][200], 78);
}

// Moves the fields away from their defaults first, so a reset that forgets one shows up. The key
// colour and key index are the exception and outlive it; alpha returns to -1 and the cell count to
// 1, not 0.
TEST(SurfaceLifecycle, ResetKeepsTheKeyAndRestoresDefaults) {
  Surface surface = Surface::create24(4, 4);
  surface.spec = ":#ff0000;x.bmp";
  surface.key_red = 255;
  surface.key_index = 7;
  surface.trans_mode = kExplicitKey;
  surface.cell_count = 3;
  surface.cell_waits = {1, 2, 3};
  surface.alpha = 40;
  reset(surface);
  EXPECT_FALSE(surface.hasImage());
  EXPECT_EQ(surface.key_red, 255);
  EXPECT_EQ(surface.key_index, 7);
  EXPECT_EQ(surface.trans_mode, kCopy);
  EXPECT_EQ(surface.cell_count, 1);
  EXPECT_EQ(surface.alpha, -1);
  EXPECT_TRUE(surface.cell_waits.empty());
  EXPECT_TRUE(surface.spec.empty());
}

// With no image to give up, release leaves the name alone, unlike reset, which empties spec.
TEST(SurfaceLifecycle, ReleaseOfAnEmptySurfaceKeepsItsSpecification) {
  Surface surface;
  surface.spec = "a.bmp";
  release(surface);
  EXPECT_EQ(surface.spec, "a.bmp");
}

// Every stored form of a BMP becomes one of the two depths drawing knows, showing the colours an
// independent decoder shows: palette entries by index, channels through their masks scaled to
// 0 … 255.
struct VariantCase {
  const char* name;
  int bits;
  std::function<void(BmpOptions&)> form;  // masks and compression; the pixels come from `stored`
  std::function<uint32_t(int x, int y)> stored;
  std::function<uint32_t(uint32_t stored)> expectedRgb;
};

void PrintTo(const VariantCase& test, std::ostream* out) { *out << test.name; }

// Index 1 gives 0x112233, so neighbouring entries differ in all three channels. The sum fits in 24
// bits up to index 238; the variants go up to 12 * 19 + 4 = 232.
uint32_t paletteColour(int index) { return static_cast<uint32_t>(0x102030 + index * 0x010203); }
// Maps 0 to maximum onto 0 to 255, rounding down: 16 of 31 gives 4080 / 31 = 131. Pixels are
// compared exactly, so the reader has to round the same way.
uint32_t scaled(uint32_t value, uint32_t maximum) { return value * 255 / maximum; }
uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) { return red << 16 | green << 8 | blue; }

class BmpVariant : public ::testing::TestWithParam<VariantCase> {};

// Files of 1 and 4 bits come out as 8, those of 16 and 32 as 24. A row of 13 pixels then takes
// (104 + 31) / 32 * 4 = 16 or (312 + 31) / 32 * 4 = 40 bytes.
TEST_P(BmpVariant, DrawsWithThePaletteOrTheMasks) {
  const VariantCase& test = GetParam();
  BmpOptions options;
  options.width = 13;  // odd, so rows end inside a byte and need padding
  options.height = 5;
  options.bitsPerPixel = test.bits;
  options.paletteColour = paletteColour;
  options.pixel = test.stored;
  if (test.form) test.form(options);
  Surface surface;
  ASSERT_EQ(load_bmp_memory(surface, bytesOf(bmpFile(options))), "");
  const bool paletted = test.bits <= 8;
  EXPECT_EQ(surface.bitsPerPixel, paletted ? 8 : 24);
  EXPECT_EQ(surface.palette_size, paletted ? 256 : 0);
  EXPECT_EQ(surface.stride, (13 * surface.bitsPerPixel + 31) / 32 * 4);
  EXPECT_EQ(surface.image_size, static_cast<uint32_t>(surface.stride * 5));
  // Offsets 14 and 16 of the info header are the bit depth and the compression. They have to
  // describe the converted pixels, not the file that was read.
  EXPECT_EQ(surface.info_header[14], surface.bitsPerPixel);
  EXPECT_EQ(surface.info_header[16], 0);  // no compression left
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      const uint32_t stored = test.stored(x, y);
      if (paletted) {
        ASSERT_EQ(surface.rowFromTop(y)[x], stored) << "index at " << x << "," << y;
      }
      uint8_t bgr[3];
      pixelColour(surface, x, y, bgr);
      ASSERT_EQ(static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]), test.expectedRgb(stored))
          << "pixel " << x << "," << y;
    }
}

auto viaPalette = [](uint32_t index) { return paletteColour(static_cast<int>(index)); };
// Drops the top byte, which the 32-bit cases fill with something other than colour.
auto asStored = [](uint32_t value) { return value & 0xFFFFFF; };

// The patterns use both x and y, so a row that slips by one shows, and their values stay within
// their fields. In 5-6-5, pixel (1, 1) stores 2, 15 and 1, which scale to 16, 60 and 8.
INSTANTIATE_TEST_SUITE_P(
    Variants, BmpVariant,
    ::testing::Values(
        VariantCase{"paletted_1bit", 1, nullptr, [](int x, int y) { return static_cast<uint32_t>((x + 3 * y) & 1); },
                    viaPalette},
        VariantCase{"paletted_4bit", 4, nullptr, [](int x, int y) { return static_cast<uint32_t>((x + 3 * y) & 15); },
                    viaPalette},
        VariantCase{"paletted_8bit", 8, nullptr, [](int x, int y) { return static_cast<uint32_t>(x * 19 + y); },
                    viaPalette},
        VariantCase{"truecolour_24bit", 24, nullptr,
                    [](int x, int y) { return static_cast<uint32_t>(x * 0x0A0000 + y * 0x000B00 + 0x0C); }, asStored},
        VariantCase{"default_5_5_5_16bit", 16, nullptr,
                    [](int x, int y) { return static_cast<uint32_t>((x * 2) << 10 | (y * 7) << 5 | 31); },
                    [](uint32_t v) { return rgb(scaled(v >> 10 & 31, 31), scaled(v >> 5 & 31, 31), 255); }},
        VariantCase{"bit_fields_5_6_5_16bit", 16,
                    [](BmpOptions& o) {
                      o.compression = 3;
                      o.masks = {0xF800, 0x07E0, 0x001F};
                    },
                    [](int x, int y) { return static_cast<uint32_t>((x * 2) << 11 | (y * 15) << 5 | x); },
                    [](uint32_t v) { return rgb(scaled(v >> 11, 31), scaled(v >> 5 & 63, 63), scaled(v & 31, 31)); }},
        VariantCase{"bit_fields_in_a_v5_header_16bit", 16,
                    [](BmpOptions& o) {
                      // A header of this size has fields for the masks inside it, whereas the
                      // 40-byte one is followed by them.
                      o.headerSize = 124;
                      o.compression = 3;
                      o.masks = {0x001F, 0x03E0, 0x7C00};  // red in the low bits
                    },
                    [](int x, int y) { return static_cast<uint32_t>(x << 10 | y << 5 | (31 - x)); },
                    [](uint32_t v) { return rgb(scaled(v & 31, 31), scaled(v >> 5 & 31, 31), scaled(v >> 10, 31)); }},
        VariantCase{"default_8_8_8_32bit_ignores_the_fourth_byte", 32, nullptr,
                    [](int x, int y) { return static_cast<uint32_t>(0xAB000000 + x * 0x0A0000 + y * 0x000B00 + 0x0C); },
                    asStored},
        VariantCase{"bit_fields_high_bytes_32bit", 32,
                    [](BmpOptions& o) {
                      o.compression = 3;
                      // No mask covers the low byte, so the 0x55 stored there must not reach the
                      // colour; v >> 8 expects the three upper bytes unchanged.
                      o.masks = {0xFF000000, 0x00FF0000, 0x0000FF00};
                    },
                    [](int x, int y) { return static_cast<uint32_t>((x * 19) << 24 | (y * 50) << 16 | 0x7700 | 0x55); },
                    [](uint32_t v) { return v >> 8; }},
        VariantCase{"bit_fields_10_10_10_32bit", 32,
                    [](BmpOptions& o) {
                      o.compression = 3;
                      // Ten bits have to be scaled down: 70 of 1023 becomes 17850 / 1023 = 17.
                      o.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
                    },
                    [](int x, int y) { return static_cast<uint32_t>((x * 70) << 20 | (y * 200) << 10 | 1023); },
                    [](uint32_t v) {
                      return rgb(scaled(v >> 20 & 1023, 1023), scaled(v >> 10 & 1023, 1023), 255);
                    }},
        VariantCase{"alpha_bit_fields_32bit", 32,
                    [](BmpOptions& o) {
                      // 6 adds a fourth mask, for alpha. The 0x80 stored under it is left out of
                      // the expected colour.
                      o.compression = 6;
                      o.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
                    },
                    [](int x, int y) { return static_cast<uint32_t>(0x80000000 + x * 0x0A0000 + y * 0x000B00 + 9); },
                    asStored}),
    [](const auto& info) { return std::string(info.param.name); });

// Header forms that differ from the plain bottom-up file but hold the same picture.
struct FormCase {
  const char* name;
  std::function<void(BmpOptions&)> change;
};

void PrintTo(const FormCase& test, std::ostream* out) { *out << test.name; }

class BmpForm : public ::testing::TestWithParam<FormCase> {};

// The second file starts as a copy of the first, so they differ in the one form under test. The
// height is checked because a top-down file stores it as a negative number, and the surface has to
// say 4 all the same.
TEST_P(BmpForm, ReadsTheSamePicture) {
  BmpOptions plain;
  plain.width = 7;
  plain.height = 4;
  plain.bitsPerPixel = 8;
  plain.pixel = [](int x, int y) { return static_cast<uint32_t>(x * 9 + y * 50); };
  BmpOptions changed = plain;
  GetParam().change(changed);
  Surface expected, actual;
  ASSERT_EQ(load_bmp_memory(expected, bytesOf(bmpFile(plain))), "");
  ASSERT_EQ(load_bmp_memory(actual, bytesOf(bmpFile(changed))), "");
  EXPECT_EQ(actual.height, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) {
      uint8_t want[3], got[3];
      pixelColour(expected, x, y, want);
      pixelColour(actual, x, y, got);
      ASSERT_EQ(std::memcmp(want, got, 3), 0) << "pixel " << x << "," << y;
    }
}

// The 12-byte core header goes with palette entries of three bytes instead of four. With a pixel
// offset of zero the reader has to find the pixels from the sizes of the headers and the palette.
INSTANTIATE_TEST_SUITE_P(
    Forms, BmpForm,
    ::testing::Values(FormCase{"top_down", [](BmpOptions& o) { o.topDown = true; }},
                      FormCase{"core_header", [](BmpOptions& o) { o.headerSize = 12; }},
                      FormCase{"v5_header", [](BmpOptions& o) { o.headerSize = 124; }},
                      FormCase{"gap_before_pixels", [](BmpOptions& o) { o.gapBeforePixels = 10; }},
                      FormCase{"zero_pixel_offset", [](BmpOptions& o) { o.pixelOffsetZero = true; }},
                      // More palette entries than the depth has: the extra ones are skipped.
                      FormCase{"colours_used_beyond_palette", [](BmpOptions& o) { o.coloursUsed = 300; }}),
    [](const auto& info) { return std::string(info.param.name); });

// palette_size stays 256, so whatever index a byte holds finds an entry. Entries take four bytes:
// 3 * 4 is the last one the file gives and 4 * 4 the first one left black.
TEST(BmpReader, FewerColoursUsedLeavesTheRestOfThePaletteBlack) {
  BmpOptions options;
  options.bitsPerPixel = 8;
  options.coloursUsed = 4;
  options.pixel = [](int x, int) { return static_cast<uint32_t>(x); };
  options.paletteColour = [](int) { return 0xFFFFFFu; };
  Surface surface;
  ASSERT_EQ(load_bmp_memory(surface, bytesOf(bmpFile(options))), "");
  EXPECT_EQ(surface.palette_size, 256);
  EXPECT_EQ(surface.palette[3 * 4], 0xFF);
  EXPECT_EQ(surface.palette[4 * 4], 0);
}

TEST(BmpReader, MissingPaddingOfTheLastRowIsAccepted) {
  BmpOptions options;
  options.width = 3;  // 9 bytes of a 12-byte row
  std::string file = bmpFile(options);
  // Taking a fourth byte would already cut into the pixels of the last row.
  file.resize(file.size() - 3);
  Surface surface;
  EXPECT_EQ(load_bmp_memory(surface, bytesOf(file)), "");
  EXPECT_TRUE(surface.hasImage());
}

// An empty reason stands for a missing file as well as for success, so a caller has to ask
// hasImage to tell them apart.
TEST(BmpReader, MissingFileIsNoErrorAndNoImage) {
  Surface surface;
  EXPECT_EQ(load_bmp_file(surface, "/nonexistent/torvane/none.bmp"), "");
  EXPECT_FALSE(surface.hasImage());
}

// A folder of that name exists but cannot be read as a file, which, unlike a missing file, is an
// error.
TEST(BmpReader, AFileThatCannotBeReadGivesTheReason) {
  GameFolder game;
  std::filesystem::create_directory(game.path() / "cg.bmp");
  Surface surface;
  EXPECT_EQ(load_bmp_file(surface, game.path() / "cg.bmp"),
            "cannot read " + (game.path() / "cg.bmp").string() + ": is a folder");
  EXPECT_FALSE(surface.hasImage());
}

// Damaged files, each refused with a reason and no image. These include inputs the fuzzer
// found worth keeping.
struct DamagedCase {
  const char* name;
  std::function<std::string()> file;
  const char* reasonPart;
};

// Writes four bytes in the machine's order, which matches the file's on little-endian machines; at
// + 4 must lie inside the file. The offsets used below are 14 for the header size, 18 width, 22
// height, 28 bit depth, 30 compression and 46 colours used.
std::string patched(std::string file, size_t at, uint32_t value) {
  std::memcpy(file.data() + at, &value, 4);
  return file;
}

void PrintTo(const DamagedCase& test, std::ostream* out) { *out << test.name; }

class DamagedBmp : public ::testing::TestWithParam<DamagedCase> {};

// Searches the reason for a given part, to make sure that the intended check refused the file and
// not an earlier one.
TEST_P(DamagedBmp, IsRefused) {
  Surface surface;
  std::string file = GetParam().file();
  std::string reason = load_bmp_memory(surface, bytesOf(file));
  EXPECT_NE(reason.find(GetParam().reasonPart), std::string::npos) << reason;
  EXPECT_FALSE(surface.hasImage());
}

// 8000 by 8000 at three bytes is 192 million bytes, within the cap, so it fails later for want of
// pixels; 16000 by 16000 needs 768 million and meets the cap. The height 0x80000000 has no
// positive counterpart in 32 bits, so it cannot be negated like other top-down heights.
INSTANTIATE_TEST_SUITE_P(
    Malformed, DamagedBmp,
    ::testing::Values(
        DamagedCase{"empty", [] { return std::string(); }, "too short"},
        DamagedCase{"not_bmp", [] { return std::string(60, 'x'); }, "not a BMP"},
        DamagedCase{"header_cut", [] { return bmpFile({}).substr(0, 30); }, "cut short"},
        DamagedCase{"huge_width", [] { return patched(bmpFile({}), 18, 0x7FFFFFFF); }, "out of range"},
        DamagedCase{"huge_height", [] { return patched(bmpFile({}), 22, 100000); }, "out of range"},
        DamagedCase{"most_negative_height", [] { return patched(bmpFile({}), 22, 0x80000000u); }, "out of range"},
        DamagedCase{"zero_width", [] { return patched(bmpFile({}), 18, 0); }, "out of range"},
        DamagedCase{"large_but_allowed_size_without_pixels",
                    [] { return patched(patched(bmpFile({}), 18, 8000), 22, 8000); }, "ends early"},
        DamagedCase{"size_beyond_the_memory_cap",
                    [] { return patched(patched(bmpFile({}), 18, 16000), 22, 16000); }, "too large"},
        DamagedCase{"bit_depth_7", [] { return patched(bmpFile({}), 28, 7 | 1 << 16); }, "bit depth"},
        DamagedCase{"bit_depth_2", [] { return patched(bmpFile({}), 28, 2 | 1 << 16); }, "bit depth"},
        DamagedCase{"bit_depth_64", [] { return patched(bmpFile({}), 28, 64 | 1 << 16); }, "bit depth"},
        DamagedCase{"run_length_on_24_bits", [] { return patched(bmpFile({}), 30, 1); }, "does not fit"},
        DamagedCase{"four_bit_run_length_on_8_bits",
                    [] {
                      BmpOptions o;
                      o.bitsPerPixel = 8;
                      return patched(bmpFile(o), 30, 2);
                    },
                    "does not fit"},
        DamagedCase{"bit_field_masks_cut",
                    [] {
                      BmpOptions o;
                      o.bitsPerPixel = 16;
                      // 54 bytes of headers and 4 more leave just the first of the three masks.
                      return patched(bmpFile(o), 30, 3).substr(0, 58);
                    },
                    "masks"},
        DamagedCase{"colour_count_beyond_file",
                    [] {
                      BmpOptions o;
                      o.bitsPerPixel = 8;
                      // At four bytes an entry this count makes 2 to the power of 32, which is 0
                      // in 32-bit arithmetic and would pass for an empty palette.
                      return patched(bmpFile(o), 46, 0x40000000);
                    },
                    "palette"},
        DamagedCase{"pixels_cut", [] { return bmpFile({}).substr(0, 60); }, "ends early"},
        DamagedCase{"header_size_20", [] { return patched(bmpFile({}), 14, 20); }, "header size"},
        DamagedCase{"header_size_beyond_file", [] { return patched(bmpFile({}), 14, 0xFFFFFFF0u); }, "palette"},
        DamagedCase{"unknown_compression", [] { return patched(bmpFile({}), 30, 9); }, "compression"}),
    [](const auto& info) { return std::string(info.param.name); });

// Run-length images become 8-bit paletted: runs, literal runs with their padding, the
// end-of-line, end-of-bitmap and move codes, bounded by the image. Rows are given top first,
// one hexadecimal digit a palette index; pixels no code reaches keep index 0.
struct RunLengthCase {
  const char* name;
  int bits;
  int width;
  int height;  // negative: stored top-down
  std::vector<uint8_t> codes;
  std::vector<std::string> rows;
};

void PrintTo(const RunLengthCase& test, std::ostream* out) { *out << test.name; }

class RunLengthBmp : public ::testing::TestWithParam<RunLengthCase> {};

TEST_P(RunLengthBmp, DecodesIntoPaletteIndices) {
  const RunLengthCase& test = GetParam();
  BmpOptions options;
  options.bitsPerPixel = test.bits;
  options.width = test.width;
  options.height = std::abs(test.height);
  options.topDown = test.height < 0;
  // 1 is the 8-bit run-length encoding and 2 the 4-bit one.
  options.compression = test.bits == 8 ? 1 : 2;
  options.encodedPixels.assign(test.codes.begin(), test.codes.end());
  options.paletteColour = paletteColour;
  Surface surface;
  ASSERT_EQ(load_bmp_memory(surface, bytesOf(bmpFile(options))), "");
  ASSERT_EQ(surface.bitsPerPixel, 8);
  // Has to hold before the loop, which uses y as an index into the expected rows.
  ASSERT_EQ(surface.height, static_cast<int>(test.rows.size()));
  for (int y = 0; y < surface.height; ++y) {
    std::string row;
    for (int x = 0; x < surface.width; ++x) row += "0123456789ABCDEF"[surface.rowFromTop(y)[x] & 15];
    EXPECT_EQ(row, test.rows[static_cast<size_t>(y)]) << "row " << y;
  }
  uint8_t bgr[3];
  // One pixel is also read through the palette, to show that the indices still lead to the file's
  // colours.
  pixelColour(surface, 0, surface.height - 1, bgr);
  EXPECT_EQ(static_cast<uint32_t>(bgr[2] << 16 | bgr[1] << 8 | bgr[0]),
            paletteColour(surface.rowFromTop(surface.height - 1)[0]));
}

// Codes fill the picture from the bottom row up unless it is top-down. In the move case, 1, 9
// draws one pixel and leaves x at 1; 0, 2, 2, 1 goes two right and one up, so the 8 lands on x = 3
// of the middle row. A run of 6 on 4 pixels is cut and does not spill into the next row. In the
// last case five nibbles fill three bytes, and a zero byte pads them to an even count.
INSTANTIATE_TEST_SUITE_P(
    Codes, RunLengthBmp,
    ::testing::Values(
        RunLengthCase{"runs_literals_and_line_ends_8bit", 8, 4, 3,
                      {4, 1, 0, 0, 0, 3, 2, 3, 4, 0, 1, 5, 0, 0, 2, 6, 0, 1},
                      {"6600", "2345", "1111"}},
        RunLengthCase{"move_right_and_up_8bit", 8, 4, 3, {1, 9, 0, 2, 2, 1, 1, 8, 0, 1}, {"0000", "0008", "9000"}},
        RunLengthCase{"runs_and_moves_past_the_edges_are_cut_8bit", 8, 4, 2,
                      {6, 5, 0, 0, 1, 7, 0, 2, 255, 0, 1, 3, 0, 2, 0, 255, 1, 4},
                      {"7000", "5555"}},
        RunLengthCase{"data_ending_without_end_of_bitmap_8bit", 8, 4, 2, {2, 7, 0}, {"0000", "7700"}},
        RunLengthCase{"literal_cut_short_stops_8bit", 8, 4, 1, {0, 4, 9, 9}, {"0000"}},
        RunLengthCase{"top_down_8bit", 8, 2, -2, {2, 3, 0, 0, 1, 4, 0, 1}, {"33", "40"}},
        RunLengthCase{"runs_alternate_nibbles_4bit", 4, 5, 2, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1},
                      {"34500", "12121"}},
        RunLengthCase{"odd_literal_is_padded_4bit", 4, 5, 2, {0, 5, 0xAB, 0xCD, 0xE0, 0, 0, 0, 2, 0x77, 0, 1},
                      {"77000", "ABCDE"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane::testing
