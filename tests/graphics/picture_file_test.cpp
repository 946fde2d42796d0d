// The picture library behind the loader: pictures decode into the engine's layout, and a header
// that declares a huge size is refused before anything is allocated for it.

#include "graphics/picture_file.h"
#include "support/picture_files.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

std::span<const uint8_t> bytesOf(const std::string& file) {
  return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

TEST(PictureDecoder, PngRowsBottomUpWithAlpha) {
  // 1 × 2: a blue pixel above a half-transparent white one.
  std::string png = pngFile(1, 2, {0, 0, 255, 255, 255, 255, 255, 128});
  platform::DecodedPicture picture;
  std::string error;
  ASSERT_TRUE(graphics::decodePictureFile(bytesOf(png), "png", 100, picture, error)) << error;
  ASSERT_EQ(picture.alpha.size(), 2u);
  EXPECT_EQ(picture.pixels[0], 255);  // bottom row first: white
  EXPECT_EQ(picture.alpha[0], 128);
  EXPECT_EQ(picture.pixels[4], 255);  // top row, blue byte of blue
  EXPECT_EQ(picture.pixels[6], 0);
}

std::string patched16(std::string file, size_t at, uint16_t bigEndian) {
  file[at] = static_cast<char>(bigEndian >> 8);
  file[at + 1] = static_cast<char>(bigEndian & 0xFF);
  return file;
}

struct HugeCase {
  const char* name;
  std::function<std::string()> file;
};

void PrintTo(const HugeCase& test, std::ostream* out) { *out << test.name; }

class HugePicture : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugePicture, IsRefusedByItsHeader) {
  platform::DecodedPicture picture;
  std::string error;
  EXPECT_FALSE(graphics::decodePictureFile(bytesOf(GetParam().file()), GetParam().name, 16384, picture, error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  EXPECT_TRUE(picture.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HugePicture,
    ::testing::Values(HugeCase{"png", [] { return patched16(patched16(pngFile(1, 1, {1, 2, 3, 4}), 16, 1), 20, 1); }},
                      HugeCase{"jpeg",
                               [] {
                                 std::string jpeg = jpegFile(8, 8, std::vector<uint8_t>(192, 7));
                                 size_t frame = jpeg.find("\xFF\xC0", 0, 2);
                                 return patched16(patched16(jpeg, frame + 5, 60000), frame + 7, 60000);
                               }},
                      HugeCase{"gif", [] { return std::string("GIF89a\xFF\xFF\xFF\xFF", 10) + std::string(20, '\0'); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane::testing
