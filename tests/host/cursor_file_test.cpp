// Pointer images from cursor, icon and bitmap files, and the refusal of damaged ones.

#include "host/cursor_file.h"
#include "support/cursor_fixtures.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

using host::CursorDecodeResult;
using host::decodeCursorFile;

// Small cursor, icon and bitmap files are built in memory, decoded, and checked for pixels, hot
// spot or the text of the failure. An empty failure means success, so the tests assert that before
// they look at the image. Decoded pixels are red, green, blue, alpha with the top row first, while
// the fixtures hold blue first and usually the bottom row first. The damaged files are mostly good
// ones with one field changed.
CursorDecodeResult decode(const std::string& file) {
  return decodeCursorFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
}

// 2 × 2, 32 bits with alpha. Bottom row: red, half-transparent green; top row: blue, clear.
DibImage alphaImage() {
  // Each pixel is blue, green, red, alpha, so 0, 0, 255, 255 is opaque red. The last eight bytes
  // are an empty mask: two rows of one bit per pixel, each padded to four bytes.
  DibImage image{2, 2, 32, {}, {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 255, 0, 0, 0, 0}, std::vector<uint8_t>(8)};
  return image;
}

// 3 × 2, 1 bit with a mask: top row black, white, clear; bottom row white, clear, inverting.
DibImage maskedImage() {
  // Bits count from the high end. In the bottom row colour 0xA0 is 101 and mask 0x60 is 011: white
  // with mask 0, then black with mask 1 (clear), then white with mask 1 (inverting).
  return DibImage{3, 2, 1, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, {0x60, 0, 0, 0, 0x20, 0, 0, 0}};
}

// 2 × 2, 24 bits, rows of 6 bytes and 2 of padding.
DibImage trueColourImage() { return DibImage{2, 2, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}, {}}; }

TEST(CursorFile, CursorKeepsAlphaAndHotSpot) {
  CursorDecodeResult result = decode(iconFile(2, {alphaImage()}, {{1, 0}}));
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.image.width, 2);
  EXPECT_EQ(result.image.height, 2);
  EXPECT_EQ(result.image.hotX, 1);
  EXPECT_EQ(result.image.hotY, 0);
  // The stored top row moves to the front and blue and red change places: 255, 0, 0, 255 becomes
  // 0, 0, 255, 255. The alpha of 128 passes through unchanged.
  EXPECT_EQ(result.image.rgba, (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 128}));
}

TEST(CursorFile, IconMaskMakesClearAndInvertingPixelsAndPointsWithCentre) {
  CursorDecodeResult result = decode(iconFile(1, {maskedImage()}, {{0, 0}}));
  ASSERT_EQ(result.failure, "");
  // The centre comes from whole-number halves: 3 / 2 = 1 and 2 / 2 = 1. The {0, 0} given to the
  // fixture has no effect for an icon.
  EXPECT_EQ(result.image.hotX, 1);
  EXPECT_EQ(result.image.hotY, 1);
  // A clear pixel becomes four zeros; an inverting one becomes opaque black.
  EXPECT_EQ(result.image.rgba, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0,  //
                                                     255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255}));
}

TEST(CursorFile, CursorHotSpotIsKeptInsideTheImage) {
  // Column 40 and row 9 lie outside a 2 × 2 image, so each is pulled back to the last index, 1.
  CursorDecodeResult result = decode(iconFile(2, {alphaImage()}, {{40, 9}}));
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.image.hotX, 1);
  EXPECT_EQ(result.image.hotY, 1);
}

TEST(CursorFile, BitmapIsOpaqueInEitherRowOrder) {
  CursorDecodeResult bottomUp = decode(bitmapFile(trueColourImage()));
  ASSERT_EQ(bottomUp.failure, "");
  EXPECT_EQ(bottomUp.image.hotX, 0);
  EXPECT_EQ(bottomUp.image.hotY, 0);
  // The second stored row is the top one, so 7, 8, 9 comes out first as 9, 8, 7. Without an alpha
  // byte in the file, alpha is 255, and the padding is skipped.
  EXPECT_EQ(bottomUp.image.rgba, (std::vector<uint8_t>{9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}));
  CursorDecodeResult topDown = decode(bitmapFile(trueColourImage(), true));
  ASSERT_EQ(topDown.failure, "");
  EXPECT_EQ(topDown.image.rgba, (std::vector<uint8_t>{3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}));
}

TEST(CursorFile, ChoosesTheImageNearestThePointerSize) {
  auto square = [](int size) {
    return DibImage{size, size, 32, {}, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 0xFF),
                    std::vector<uint8_t>(static_cast<size_t>(size) * 4)};
  };
  // Each image has its own hot spot, so {5, 6} shows that size and hot spot come from the same
  // directory entry. The chosen one is neither first nor largest.
  CursorDecodeResult result = decode(iconFile(2, {square(16), square(32), square(48)}, {{1, 1}, {5, 6}, {7, 7}}));
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.image.width, 32);
  EXPECT_EQ(result.image.hotX, 5);
  EXPECT_EQ(result.image.hotY, 6);
}

// The file is taken by value, so the shared kCursor stays intact for the other cases.
std::string withByte(std::string file, size_t at, char value) {
  file[at] = value;
  return file;
}

struct DamagedCase {
  const char* name;
  std::string file;
  const char* expectedFailure;
};

void PrintTo(const DamagedCase& test, std::ostream* out) { *out << test.name; }

class DamagedCursorFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedCursorFile, IsRefusedWithReason) {
  CursorDecodeResult result = decode(GetParam().file);
  // The exact text is compared, so a damaged file must pass the earlier checks and fail at the one
  // its case names.
  EXPECT_EQ(result.failure, GetParam().expectedFailure);
}

// Offsets into a one-image cursor file: directory 6 + 16 bytes, then the bitmap header.
constexpr size_t kHeader = 22;
const std::string kCursor = iconFile(2, {alphaImage()}, {{0, 0}});

// The changed bytes are parts of little-endian fields. Byte 6 + 13 turns the image offset 22 into
// 0x7F16, and kHeader + 5 turns width 2 into 0x0102 = 258. An icon's height counts colour and mask
// rows together, so 3 cannot be halved. kHeader + 33 asks for at least 256 colours in a one-bit
// image, which has room for two.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCursorFile,
    ::testing::Values(
        DamagedCase{"empty", "", "not a cursor, icon or bitmap file"},
        DamagedCase{"other_format", "GIF89a....", "not a cursor, icon or bitmap file"},
        DamagedCase{"no_images", iconFile(2, {}, {}), "the file holds no image"},
        DamagedCase{"image_beyond_file", withByte(kCursor, 6 + 13, 0x7F), "an image lies outside the file"},
        DamagedCase{"png_image", kCursor.substr(0, kHeader) + "\x89PNG\r\n\x1a\n" + kCursor.substr(kHeader + 8),
                    "PNG images inside icon files are not supported"},
        DamagedCase{"too_wide", withByte(kCursor, kHeader + 5, 0x01),
                    "a pointer image is 1 to 256 pixels wide and high"},
        DamagedCase{"odd_icon_height", withByte(kCursor, kHeader + 8, 3), "bad icon image height"},
        DamagedCase{"two_bit_colour", withByte(kCursor, kHeader + 14, 2), "unsupported colour depth 2"},
        DamagedCase{"compressed", withByte(kCursor, kHeader + 16, 1), "compressed bitmaps are not supported"},
        DamagedCase{"huge_palette", withByte(iconFile(1, {maskedImage()}, {{0, 0}}), kHeader + 33, 1),
                    "bad palette size"},
        DamagedCase{"colour_beyond_palette",
                    iconFile(1, {DibImage{1, 1, 8, {0, 0}, {5, 0, 0, 0}, {0, 0, 0, 0}}}, {{0, 0}}),
                    "a pixel names a colour beyond the palette"},
        DamagedCase{"bitmap_pixels_beyond_file", withByte(bitmapFile(trueColourImage()), 10, 0x7F),
                    "bad bitmap file header"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a good file is refused, whichever field it cuts through.
TEST(CursorFile, EveryTruncationIsRefused) {
  for (const std::string& file : {kCursor, iconFile(1, {maskedImage()}, {{0, 0}}), bitmapFile(trueColourImage())}) {
    // The whole file must decode first, or the refusals below would prove nothing about the cut.
    // The longest cut lacks just the final byte.
    ASSERT_EQ(decode(file).failure, "");
    for (size_t length = 0; length < file.size(); ++length)
      EXPECT_NE(decode(file.substr(0, length)).failure, "") << "length " << length << " of " << file.size();
  }
}

}  // namespace
}  // namespace torvane::testing
