// Surfaces: layout arithmetic, MulTable, reset rules, and the BMP reader over every depth,
// header form and the damaged files it must refuse.

#include "graphics/mul_table.h"
#include "graphics/surface.h"
#include "support/game_folder.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace torvane::testing {
namespace {

using namespace graphics;

std::span<const uint8_t> bytesOf(const std::string& file) {
  return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

TEST(SurfaceLayout, StrideRowOffsetAndCellWidth) {
  EXPECT_EQ(Surface::create24(640, 2).stride, 1920);
  EXPECT_EQ(Surface::create24(3, 2).stride, 12);
  Surface screen = Surface::create24(640, 480);
  EXPECT_EQ(row_offset(screen, 0), 1920u * 479);
  EXPECT_EQ(screen.image_size, 1920u * 480);

  Surface sprite = Surface::create24(300, 10);
  sprite.trans_mode = kAlphaMask;
  sprite.cell_count = 3;
  EXPECT_EQ(slot_width(sprite), 100);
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

TEST(SurfaceLifecycle, ReleaseOfAnEmptySurfaceKeepsItsSpecification) {
  Surface surface;
  surface.spec = "a.bmp";
  release(surface);
  EXPECT_EQ(surface.spec, "a.bmp");
}

struct DepthCase {
  int bits;
  int paletteSize;
};

class BmpDepth : public ::testing::TestWithParam<DepthCase> {};

// Every depth keeps its own layout; the pixels read back through pixelColour.
TEST_P(BmpDepth, KeepsDepthPaletteAndPixels) {
  const DepthCase& depth = GetParam();
  BmpOptions options;
  options.width = 13;
  options.height = 5;
  options.bitsPerPixel = depth.bits;
  options.paletteColour = [](int i) { return static_cast<uint32_t>(0x102030 + i * 0x010203); };
  int maxIndex = depth.bits <= 8 ? (1 << depth.bits) - 1 : 0;
  options.pixel = [&](int x, int y) -> uint32_t {
    if (depth.bits <= 8) return static_cast<uint32_t>((x + 3 * y) & maxIndex);
    if (depth.bits == 16) return static_cast<uint32_t>(((x & 31) << 10) | ((y & 31) << 5) | 7);
    return static_cast<uint32_t>(x * 0x0A0000 + y * 0x000B00 + 0x0C);
  };
  Surface surface;
  ASSERT_EQ(load_bmp_memory(surface, bytesOf(bmpFile(options))), "");
  EXPECT_EQ(surface.bitsPerPixel, depth.bits);
  EXPECT_EQ(surface.palette_size, depth.paletteSize);
  EXPECT_EQ(surface.stride, (13 * depth.bits + 31) / 32 * 4);
  EXPECT_EQ(surface.image_size, static_cast<uint32_t>(surface.stride * 5));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 13; ++x) {
      uint32_t stored = options.pixel(x, y);
      uint32_t rgb = depth.bits <= 8 ? options.paletteColour(static_cast<int>(stored))
                     : depth.bits == 16 ? ((stored >> 10 & 31) << 19) | ((stored >> 5 & 31) << 11) | ((stored & 31) << 3)
                                        : stored;
      uint8_t bgr[3];
      pixelColour(surface, x, y, bgr);
      ASSERT_EQ(bgr[2] << 16 | bgr[1] << 8 | bgr[0], static_cast<int>(rgb)) << "pixel " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BmpDepth,
                         ::testing::Values(DepthCase{1, 2}, DepthCase{4, 16}, DepthCase{8, 256}, DepthCase{16, 0},
                                           DepthCase{24, 0}, DepthCase{32, 0}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "bit"; });

// Header forms that differ from the plain bottom-up file but hold the same picture.
struct FormCase {
  const char* name;
  std::function<void(BmpOptions&)> change;
};

class BmpForm : public ::testing::TestWithParam<FormCase> {};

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
  file.resize(file.size() - 3);
  Surface surface;
  EXPECT_EQ(load_bmp_memory(surface, bytesOf(file)), "");
  EXPECT_TRUE(surface.hasImage());
}

TEST(BmpReader, MissingFileIsNoErrorAndNoImage) {
  Surface surface;
  EXPECT_EQ(load_bmp_file(surface, "/nonexistent/torvane/none.bmp"), "");
  EXPECT_FALSE(surface.hasImage());
}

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

std::string patched(std::string file, size_t at, uint32_t value) {
  std::memcpy(file.data() + at, &value, 4);
  return file;
}

class DamagedBmp : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedBmp, IsRefused) {
  Surface surface;
  std::string file = GetParam().file();
  std::string reason = load_bmp_memory(surface, bytesOf(file));
  EXPECT_NE(reason.find(GetParam().reasonPart), std::string::npos) << reason;
  EXPECT_FALSE(surface.hasImage());
}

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
        DamagedCase{"colour_count_beyond_file",
                    [] {
                      BmpOptions o;
                      o.bitsPerPixel = 8;
                      return patched(bmpFile(o), 46, 0x40000000);
                    },
                    "palette"},
        DamagedCase{"pixels_cut", [] { return bmpFile({}).substr(0, 60); }, "ends early"},
        DamagedCase{"header_size_20", [] { return patched(bmpFile({}), 14, 20); }, "header size"},
        DamagedCase{"header_size_beyond_file", [] { return patched(bmpFile({}), 14, 0xFFFFFFF0u); }, "palette"},
        DamagedCase{"unknown_compression", [] { return patched(bmpFile({}), 30, 9); }, "compression"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReader, RunLengthImageKeepsBlackPixels) {
  BmpOptions options;
  options.bitsPerPixel = 8;
  options.pixel = [](int, int) { return 5u; };
  std::string file = patched(bmpFile(options), 30, 1);
  Surface surface;
  ASSERT_EQ(load_bmp_memory(surface, bytesOf(file)), "");
  for (uint8_t byte : surface.pixels) ASSERT_EQ(byte, 0);
}

}  // namespace
}  // namespace torvane::testing
