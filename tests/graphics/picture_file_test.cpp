// Pictures besides BMP: they decode into the engine's layout, a header that declares a huge
// size is refused before anything is allocated for it, and the format is told by the bytes
// first and the extension second, so a file of no format we read is refused as such.

#include "graphics/picture_file.h"
#include "support/picture_files.h"
#include "support/picture_loader.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Drives decodePictureFile directly with small pictures built in memory, then runs a few files
// through the PictureLoader fixture to see what a failed load reports. The parameterised cases
// hold functions that build the file bytes, and the helpers patch single fields of a valid file to
// damage it. bytesOf only views the string's memory, so the string must outlive the call; a
// temporary passed within the same expression does.
std::span<const uint8_t> bytesOf(const std::string& file) {
  return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

TEST(PictureFile, PngRowsBottomUpWithAlpha) {
  // 1 × 2: a blue pixel above a half-transparent white one.
  std::string png = pngFile(1, 2, {0, 0, 255, 255, 255, 255, 255, 128});
  platform::DecodedPicture picture;
  std::string error;
  ASSERT_TRUE(graphics::decodePictureFile(bytesOf(png), "png", 100, picture, error)) << error;
  // Alpha has one byte per pixel and no padding, while a colour row of one pixel is padded from 3
  // to 4 bytes. That is why the top row starts at alpha[1] but at pixels[4].
  ASSERT_EQ(picture.alpha.size(), 2u);
  EXPECT_EQ(picture.pixels[0], 255);  // bottom row first: white
  EXPECT_EQ(picture.alpha[0], 128);
  EXPECT_EQ(picture.pixels[4], 255);  // top row, blue byte of blue
  EXPECT_EQ(picture.pixels[6], 0);
}

// Overwrites two bytes, high byte first, as PNG and JPEG headers store their numbers. The file is
// taken by value, so calls can be nested to patch several fields; the position must lie inside the
// file.
std::string patched16(std::string file, size_t at, uint16_t bigEndian) {
  file[at] = static_cast<char>(bigEndian >> 8);
  file[at + 1] = static_cast<char>(bigEndian & 0xFF);
  return file;
}

struct HugeCase {
  const char* name;
  std::function<std::string()> file;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const HugeCase& test, std::ostream* out) { *out << test.name; }

class HugePicture : public ::testing::TestWithParam<HugeCase> {};

TEST_P(HugePicture, IsRefusedByItsHeader) {
  platform::DecodedPicture picture;
  std::string error;
  // The case name also serves as the extension. The limit of 16384 is what the declared sizes
  // exceed, and the error must speak of the range, not of the damage that patching caused.
  EXPECT_FALSE(graphics::decodePictureFile(bytesOf(GetParam().file()), GetParam().name, 16384, picture, error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  EXPECT_TRUE(picture.pixels.empty());
}

// PNG stores the width at byte 16 and the height at byte 20, four bytes each. Setting the upper
// half to 1 turns a size of 1 into 0x00010001 = 65537.
INSTANTIATE_TEST_SUITE_P(
    Formats, HugePicture,
    ::testing::Values(HugeCase{"png", [] { return patched16(patched16(pngFile(1, 1, {1, 2, 3, 4}), 16, 1), 20, 1); }},
                      HugeCase{"jpeg",
                               [] {
                                 std::string jpeg = jpegFile(8, 8, std::vector<uint8_t>(192, 7));
                                 size_t frame = jpeg.find("\xFF\xC0", 0, 2);
                                 // After the frame marker come two length bytes and one precision
                                 // byte, so the height is at offset 5 and the width at offset 7.
                                 return patched16(patched16(jpeg, frame + 5, 60000), frame + 7, 60000);
                               }},
                      HugeCase{"gif", [] { return std::string("GIF89a\xFF\xFF\xFF\xFF", 10) + std::string(20, '\0'); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1 × 1 GIF whose one pixel is red.
std::string redGif() {
  return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                     "\x21\xF9\x04\x00\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"
                     "\x02\x02\x44\x01\x00\x3B",
                     43);
}

// An uncompressed 24-bit TGA, 2 × 1, top row first: green, then blue.
std::string tga() {
  // Pixels are stored blue, green, red, so 00 FF 00 is green and FF 00 00 is blue. TGA has no
  // signature at the start, which is why the cases below accept these bytes only under the tga
  // extension.
  return std::string("\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x01\x00\x18\x20", 18) +
         std::string("\x00\xFF\x00\xFF\x00\x00", 6);
}

std::string onePixelPng() { return pngFile(1, 1, {10, 20, 30, 255}); }

std::string withByte(std::string file, size_t at, char value) {
  file[at] = value;
  return file;
}

std::string flatJpeg() { return jpegFile(8, 8, std::vector<uint8_t>(8 * 8 * 3, 128)); }

// A null error marks a case that must decode, and only then is topLeft compared. With an error
// set, topLeft is ignored.
struct FormatCase {
  const char* name;
  std::function<std::string()> file;
  const char* extension;
  uint32_t topLeft;    // 0xRRGGBB of the decoded picture's first pixel, when it decodes
  const char* error;   // the start of the refusal, when it does not
};

void PrintTo(const FormatCase& test, std::ostream* out) { *out << test.name; }

class PictureFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PictureFormats, AreToldByTheirBytesFirst) {
  const FormatCase& test = GetParam();
  platform::DecodedPicture picture;
  std::string error;
  const bool decoded = graphics::decodePictureFile(bytesOf(test.file()), test.extension, 100, picture, error);
  if (test.error) {
    EXPECT_FALSE(decoded);
    EXPECT_EQ(error.rfind(test.error, 0), 0u) << error;
    return;
  }
  ASSERT_TRUE(decoded) << error;
  // Rows are stored bottom first, so the top row is the last one, height − 1 strides into the
  // buffer. Within a pixel the order is blue, green, red.
  const uint8_t* first = picture.pixels.data() + (picture.height - 1) * graphics::Surface::strideFor(picture.width, 24);
  // The tolerance of 1 leaves room for the rounding of JPEG, which is lossy.
  EXPECT_NEAR(first[2], static_cast<int>(test.topLeft >> 16), 1);
  EXPECT_NEAR(first[1], static_cast<int>(test.topLeft >> 8 & 0xFF), 1);
  EXPECT_NEAR(first[0], static_cast<int>(test.topLeft & 0xFF), 1);
}

constexpr const char* kNotAPicture = "not a picture in a format Torvane reads";

// The cases come in contrasting pairs. Junk before a JPEG is skipped when the extension is jpeg
// but refused under png, and a PNG with a wrong first byte is still reported as a damaged PNG
// although it is named gif. Byte 24 of a PNG is its bit depth, and 3 is not a permitted value.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFormats,
    ::testing::Values(FormatCase{"png_named_jpg", onePixelPng, "jpg", 0x0A141E, nullptr},
                      FormatCase{"jpeg_named_png", flatJpeg, "png", 0x808080, nullptr},
                      FormatCase{"gif_named_png", redGif, "png", 0xFF0000, nullptr},
                      FormatCase{"gif", redGif, "gif", 0xFF0000, nullptr},
                      FormatCase{"tga_by_its_extension", tga, "tga", 0x00FF00, nullptr},
                      FormatCase{"tga_bytes_named_png", tga, "png", 0, kNotAPicture},
                      FormatCase{"text_named_png", [] { return std::string("hello, world: no picture here"); }, "png",
                                 0, kNotAPicture},
                      FormatCase{"text_named_gif", [] { return std::string("GIF? no"); }, "gif", 0, kNotAPicture},
                      FormatCase{"empty_file", [] { return std::string(); }, "png", 0, kNotAPicture},
                      FormatCase{"png_with_a_damaged_signature_named_gif",
                                 [] { return withByte(onePixelPng(), 0, '\x09'); }, "gif", 0,
                                 "damaged PNG: the signature is wrong"},
                      FormatCase{"png_with_a_damaged_chunk",
                                 [] { return withByte(onePixelPng(), 24, '\x03'); }, "png", 0, "damaged PNG: "},
                      FormatCase{"junk_and_jpeg_named_jpeg", [] { return "junk" + flatJpeg(); }, "jpeg", 0x808080,
                                 nullptr},
                      FormatCase{"junk_and_jpeg_named_png", [] { return "junk" + flatJpeg(); }, "png", 0, kNotAPicture}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::function<std::string()> file;
  const char* fileName;
  const char* reason;
};

void PrintTo(const RefusalCase& test, std::ostream* out) { *out << test.name; }

class OtherPictureRefusals : public PictureLoader, public ::testing::WithParamInterface<RefusalCase> {};

// Besides JPEG, whose loader has its own error, a picture that cannot be read fails as a
// damaged BMP does.
TEST_P(OtherPictureRefusals, NameTheFileAndFailTheLoad) {
  game.writeBytes(GetParam().fileName, GetParam().file());
  EXPECT_FALSE(load(std::string(":c;") + GetParam().fileName));
  EXPECT_EQ(error, "エラー: ロード失敗!");
  // The whole output is compared, so the reason must be the only line. The script-level error
  // stays general, and the cause appears only here.
  EXPECT_EQ(standardError, std::string("torvane: ") + GetParam().fileName + ": " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherPictureRefusals,
    ::testing::Values(RefusalCase{"text_named_png", [] { return std::string("no picture"); }, "a.png", kNotAPicture},
                      RefusalCase{"tga_named_png", tga, "a.png", kNotAPicture},
                      RefusalCase{"text_named_webp", [] { return std::string("RIFF"); }, "a.webp", kNotAPicture},
                      RefusalCase{"damaged_png_signature",
                                  [] { return withByte(onePixelPng(), 1, 'Q'); }, "a.png",
                                  "damaged PNG: the signature is wrong (line ends converted, or a byte changed)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureLoader, TgaLoadsByItsExtension) {
  // The file is stored as t.TGA but loaded as t.tga, so both the file lookup and the extension
  // test must ignore case.
  game.writeBytes("t.TGA", tga());
  ASSERT_TRUE(load(":c;t.tga")) << error;
  EXPECT_EQ(rgbAt(0, 0), 0x00FF00u);
  EXPECT_EQ(rgbAt(1, 0), 0x0000FFu);
}

}  // namespace
}  // namespace torvane::testing
