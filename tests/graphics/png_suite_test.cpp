// Every picture of PngSuite through the image loader, against what its bytes say as read by a
// decoder of the test's own: colour under every tag, and the opacity that the alpha tag turns
// into the mask half. The suite's damaged files are refused with what is wrong with them.

#include "support/picture_loader.h"
#include "support/png_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace torvane::testing {
namespace {

const std::filesystem::path kSuite = std::filesystem::path(TORVANE_PICTURE_FIXTURES) / "pngsuite";

// The suite's file names: its damaged files are the ones starting with "x".
std::vector<std::string> suiteFiles(bool damaged) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".png" && (name[0] == 'x') == damaged) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  return info.param.substr(0, info.param.size() - 4);
}

std::string hex(uint32_t rgb) {
  std::ostringstream out;
  out << std::hex << rgb;
  return out.str();
}

class PngSuite : public PictureLoader, public ::testing::WithParamInterface<std::string> {};

TEST_P(PngSuite, DrawsWhatItsBytesSay) {
  const std::string bytes = fileBytes(kSuite / GetParam());
  const ReferencePicture expected = decodeReferencePng(bytes);
  game.writeBytes(GetParam(), bytes);

  ASSERT_TRUE(load(":c;" + GetParam())) << error;
  EXPECT_EQ(surface.width, expected.width);
  surface = {};
  ASSERT_TRUE(load(":a;" + GetParam())) << error;
  // With an alpha channel or a transparent colour the picture brings its own mask half.
  const bool ownMask = !expected.alpha.empty();
  ASSERT_EQ(surface.width, expected.width * (ownMask ? 2 : 1));
  ASSERT_EQ(surface.height, expected.height);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < expected.height; ++y)
    for (int x = 0; x < expected.width; ++x) {
      const size_t at = static_cast<size_t>(y) * expected.width + x;
      const uint8_t* rgb = expected.rgb.data() + at * 3;
      const uint32_t colour = static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
      const uint32_t mask = ownMask ? (255 - expected.alpha[at]) * 0x010101u : 0;
      const uint32_t gotColour = rgbAt(x, y), gotMask = ownMask ? rgbAt(expected.width + x, y) : 0;
      if (gotColour == colour && gotMask == mask) continue;
      if (wrong++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + hex(gotColour) + " mask " +
                hex(gotMask) + ", the file says " + hex(colour) + " mask " + hex(mask);
    }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite, ::testing::ValuesIn(suiteFiles(false)), testName);

class DamagedPngSuite : public PictureLoader, public ::testing::WithParamInterface<std::string> {};

TEST_P(DamagedPngSuite, IsRefusedWithWhatIsWrongWithIt) {
  game.writeBytes(GetParam(), fileBytes(kSuite / GetParam()));
  EXPECT_FALSE(load(":c;" + GetParam()));
  EXPECT_EQ(error, "エラー: ロード失敗!");
  EXPECT_NE(standardError.find("torvane: " + GetParam() + ": damaged PNG: "), std::string::npos) << standardError;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPngSuite, ::testing::ValuesIn(suiteFiles(true)), testName);

}  // namespace
}  // namespace torvane::testing
