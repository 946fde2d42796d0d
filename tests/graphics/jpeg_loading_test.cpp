// JPEG files through the image loader: every colour space comes out as the colour it stores,
// CMYK and YCCK included; damage the decoder can get past decodes with a warning that names
// the file; a file with nothing of a JPEG in it is refused as no picture.

#include "support/picture_files.h"
#include "support/picture_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace torvane::testing {
namespace {

struct SpaceCase {
  const char* name;
  JpegOptions options;
  std::vector<uint8_t> sample;  // one pixel's stored samples, the same over the whole picture
  uint32_t rgb;                 // what it shows
  int tolerance;
};

void PrintTo(const SpaceCase& test, std::ostream* out) { *out << test.name; }

class JpegSpaces : public PictureLoader, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(JpegSpaces, ShowTheColourTheyStore) {
  const SpaceCase& test = GetParam();
  JpegOptions options = test.options;
  options.width = 16;
  options.height = 16;
  std::vector<uint8_t> samples;
  for (int i = 0; i < options.width * options.height; ++i) samples.insert(samples.end(), test.sample.begin(), test.sample.end());
  game.writeBytes("p.jpg", jpegFile(options, samples));
  ASSERT_TRUE(load(":c;p.jpg")) << error;
  EXPECT_EQ(standardError, "");
  ASSERT_EQ(surface.width, 16);
  for (int y : {0, 7, 15})
    for (int x : {0, 9, 15}) {
      const uint32_t got = rgbAt(x, y);
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(test.rgb >> shift & 0xFF), test.tolerance)
            << "at (" << x << ", " << y << ") channel " << (2 - shift / 8) << " of " << std::hex << got;
    }
}

// The ink cases: c, m, y, k stored 200, 100, 50, 180. Adobe's files store inks inverted, so
// red = 200 × 180 / 255 and so on; without the marker they are plain inks, red =
// (255 − 200) × (255 − 180) / 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpegSpaces,
    ::testing::Values(SpaceCase{"ycbcr_baseline", {}, {200, 100, 50}, 0xC86432, 3},
                      SpaceCase{"ycbcr_full_chroma", {.fullChroma = true}, {200, 100, 50}, 0xC86432, 2},
                      SpaceCase{"progressive", {.progressive = true}, {200, 100, 50}, 0xC86432, 3},
                      SpaceCase{"arithmetic", {.arithmetic = true}, {200, 100, 50}, 0xC86432, 3},
                      SpaceCase{"restart_markers", {.restartRows = 1}, {200, 100, 50}, 0xC86432, 3},
                      SpaceCase{"grey", {.space = JpegSpace::Grey}, {90}, 0x5A5A5A, 1},
                      SpaceCase{"rgb", {.space = JpegSpace::Rgb}, {20, 140, 230}, 0x148CE6, 1},
                      SpaceCase{"cmyk_adobe", {.space = JpegSpace::Cmyk}, {200, 100, 50, 180}, 0x8D4723, 1},
                      SpaceCase{"cmyk_plain", {.space = JpegSpace::Cmyk, .adobeMarker = false}, {200, 100, 50, 180},
                                0x102E3C, 1},
                      SpaceCase{"ycck", {.space = JpegSpace::Ycck}, {200, 100, 50, 180}, 0x8D4723, 2},
                      SpaceCase{"cmyk_no_black", {.space = JpegSpace::Cmyk}, {255, 0, 255, 255}, 0xFF00FF, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A 32 × 64 picture with detail in every block, so damage shows in the rows it touches.
std::string detailedJpeg() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x)
      rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 4), static_cast<uint8_t>((x ^ y) * 8)});
  return jpegFile(JpegOptions{.width = 32, .height = 64, .quality = 90}, rgb);
}

// The bytes of the first segment after the start-of-image marker begin at 2.
std::string insertedAfterStart(const std::string& jpeg, const std::string& bytes) {
  return jpeg.substr(0, 2) + bytes + jpeg.substr(2);
}

std::string beforeQuantisationTables(const std::string& jpeg, const std::string& bytes) {
  const size_t tables = jpeg.find("\xFF\xDB");
  return jpeg.substr(0, tables) + bytes + jpeg.substr(tables);
}

struct DamageCase {
  const char* name;
  std::function<std::string(const std::string& clean)> damage;
  const char* warning;  // what the line on standard error says after the file's name
  int intactRows;       // rows from the top that decode as in the clean file
};

void PrintTo(const DamageCase& test, std::ostream* out) { *out << test.name; }

class DamagedJpeg : public PictureLoader, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedJpeg, DecodesAsFarAsItGoesWithAWarningNamingTheFile) {
  const std::string clean = detailedJpeg();
  game.writeBytes("clean.jpg", clean);
  ASSERT_TRUE(load(":c;clean.jpg"));
  graphics::Surface reference = std::move(surface);
  surface = {};
  game.writeBytes("image/damaged.jpg", GetParam().damage(clean));

  ASSERT_TRUE(load(":c;image\\damaged.jpg")) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(standardError.rfind(std::string("torvane: image\\damaged.jpg: damaged JPEG, decoded as far as it goes: ") +
                                    GetParam().warning,
                                0),
            0u)
      << standardError;
  ASSERT_EQ(surface.width, 32);
  ASSERT_EQ(surface.height, 64);
  for (int y = 0; y < GetParam().intactRows; ++y)
    ASSERT_EQ(std::memcmp(surface.rowFromTop(y), reference.rowFromTop(y), 32 * 3), 0) << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedJpeg,
    ::testing::Values(
        DamageCase{"junk_before_the_header",
                   [](const std::string& clean) { return std::string(100, 'j') + clean; },
                   "100 bytes before the JPEG header skipped", 64},
        // The Adobe segment claims 14 bytes but holds 5; it swallows the head of the comment
        // after it, whose rest the decoder steps over to the next marker.
        DamageCase{"truncated_adobe_segment",
                   [](const std::string& clean) {
                     return insertedAfterStart(clean, std::string("\xFF\xEE\x00\x10" "Adobe", 9) +
                                                          std::string("\xFF\xFE\x00\x12", 4) + std::string(16, '\x01'));
                   },
                   "Corrupt JPEG data: 11 extraneous bytes before marker 0xe0", 64},
        DamageCase{"broken_marker_between_segments",
                   [](const std::string& clean) { return beforeQuantisationTables(clean, std::string("\xFF\x00\x42\x42", 4)); },
                   "Corrupt JPEG data: 4 extraneous bytes before marker 0xdb", 64},
        DamageCase{"file_cut_short",
                   [](const std::string& clean) { return clean.substr(0, clean.size() * 3 / 4); },
                   "Premature end of JPEG file", 8},
        // The library stops at a marker that does not exist, after the last row.
        DamageCase{"unknown_marker_in_place_of_the_end",
                   [](const std::string& clean) { return clean.substr(0, clean.size() - 2) + "\xFF\x02"; },
                   "decoding stopped after row 64 of 64: Unsupported marker type 0x02", 64}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::function<std::string()> file;
  const char* reason;
};

void PrintTo(const RefusalCase& test, std::ostream* out) { *out << test.name; }

class RefusedJpeg : public PictureLoader, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedJpeg, IsTheJpegLoadersErrorAfterALineWithTheReason) {
  game.writeBytes("x.jpg", GetParam().file());
  EXPECT_FALSE(load(":c;x.jpg"));
  EXPECT_EQ(error, "エラー: JPEGがロード出来ません。OLEが使えません");
  EXPECT_EQ(standardError.rfind(std::string("torvane: x.jpg: ") + GetParam().reason, 0), 0u) << standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedJpeg,
    ::testing::Values(RefusalCase{"text", [] { return std::string("just some text, no picture at all"); },
                                  "not a picture in a format Torvane reads\n"},
                      RefusalCase{"start_marker_alone", [] { return std::string("\xFF\xD8", 2); },
                                  "not a picture in a format Torvane reads\n"},
                      RefusalCase{"header_without_a_frame",
                                  [] { return detailedJpeg().substr(0, detailedJpeg().find("\xFF\xC0")); },
                                  "damaged JPEG: "},
                      RefusalCase{"too_large",
                                  [] {
                                    std::string jpeg = detailedJpeg();
                                    const size_t frame = jpeg.find("\xFF\xC0");
                                    jpeg[frame + 5] = jpeg[frame + 7] = '\x7F';
                                    return jpeg;
                                  },
                                  "picture size "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torvane::testing
