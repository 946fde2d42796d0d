// The off-screen drawing and loader-setting commands, run in headless games: what the
// ScreenSurface holds at the end (put on the window with `draw`, then the screenshot) and the
// errors the commands report.

#include "graphics/picture_file.h"
#include "support/game_folder.h"
#include "support/scene_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace torvane::testing {
namespace {

// Runs each drawing script in a headless game, decodes the screenshot it leaves and compares
// sampled pixels with one expected colour. A second parameterized suite puts its text in the
// script's define part instead and checks the exit status and the first line of standard error.
// The last test is the accepting side of that suite's limit case, and both build their decoder
// lines with the same helper.
struct ScreenCase {
  const char* name;
  std::string body;
  uint32_t expectedRgb;  // every pixel of the screen
};

// A 640 × 480 text-window image in one blue, for the cases that use it.
constexpr const char* kImageWindow = "setwindow 0,0,3,4,26,26,0,2,0,0,0,\":c;w.bmp\",0,0\ntextmode 0\n";
// Paints the window image's blue with a red that stays red from top to bottom.
constexpr const char* kRedGradient = "sp_rgb_gradation -1,255,0,0,255,0,0,0,0,255,0\n";

// The test framework finds this by argument-dependent lookup and prints the case name where it
// would otherwise dump the struct's bytes.
void PrintTo(const ScreenCase& test, std::ostream* out) { *out << test.name; }

class OffScreenDrawing : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OffScreenDrawing, LeavesTheScreen) {
  GameFolder game;
  writeSolidBmp(game, "w.bmp", 640, 480, 0x0000FF);
  // The newline ends the body's last command, so a body needs none of its own. Without the final
  // draw the screenshot would show the window and not the off-screen result.
  game.writeScript("0.txt", gameScript(GetParam().body + "\ndraw"));
  RunOptions options;
  options.screenshot = game.path() / "shot.png";
  RunResult result = runHeadless(game, options);
  ASSERT_EQ(result.status, 0) << result.standardError;
  std::ifstream in(*options.screenshot, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  platform::DecodedPicture picture;
  std::string error;
  ASSERT_TRUE(graphics::decodePictureFile(png, "png", 4096, picture, error)) << error;
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  // Rows are padded to a multiple of four bytes. Here 640 * 3 = 1920 already is one, so the
  // rounding gives 1920 again.
  const int stride = (640 * 3 + 3) / 4 * 4;
  // Samples every seventh row and fifth column, 69 * 128 = 8832 pixels. Since a case expects one
  // colour everywhere, the order of the rows does not matter.
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 5) {
      const uint8_t* p = picture.pixels.data() + static_cast<size_t>(y) * stride + x * 3;
      // Pixel bytes lie in the order blue, green, red, so 0x102030 is stored as 30 20 10.
      ASSERT_EQ(static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]), GetParam().expectedRgb) << x << "," << y;
    }
}

// The clamping case turns 300 into 255 and -5 into 0, giving FF 00 80. In the tint case 200, 100
// and 50 become 100, 50 and 25, which is 0x643219. Cases with two fills use different colours, so
// a wrong result shows which step failed.
INSTANTIATE_TEST_SUITE_P(
    Commands, OffScreenDrawing,
    ::testing::Values(ScreenCase{"drawfill", "drawfill 16,32,48", 0x102030},
                      ScreenCase{"drawfill_clamps_channels", "drawfill 300,-5,128", 0xFF0080},
                      ScreenCase{"drawclear", "drawfill 1,2,3\ndrawclear", 0x000000},
                      // The window still shows the black start screen: the copies bring that back.
                      ScreenCase{"ofscpy_takes_the_window_picture", "drawfill 1,2,3\nofscpy", 0x000000},
                      ScreenCase{"bgcopy_then_drawbg", "drawfill 50,60,70\nbgcopy\ndrawfill 1,2,3\ndrawbg", 0x000000},
                      ScreenCase{"drawsp_of_an_empty_sprite_draws_nothing", "drawfill 5,5,5\ndrawsp 3,0,255,0,0\n"
                                 "drawsp2 3,0,255,320,240,100,100,45\ndrawsp3 3,0,255,320,240,1000,0,0,1000\n"
                                 "drawsp 5000,0,255,0,0",
                                 0x050505},
                      // Tint #808080: each channel MulTable[128][v]; drawtext ignores textmode 0.
                      ScreenCase{"drawtext_tints_with_the_window_colour",
                                 "setwindow 0,0,3,4,26,26,0,2,0,0,0,#808080,0,0,639,479\ntextmode 0\n"
                                 "drawfill 200,100,50\ndrawtext",
                                 0x643219},
                      ScreenCase{"drawtext_draws_the_window_image", std::string(kImageWindow) + "drawtext", 0x0000FF},
                      ScreenCase{"sp_rgb_gradation_paints_the_window_image",
                                 std::string(kImageWindow) + kRedGradient + "drawtext", 0xFF0000},
                      ScreenCase{"spreload_loads_the_window_image_again",
                                 std::string(kImageWindow) + kRedGradient + "spreload -1\ndrawtext", 0x0000FF}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandErrorCase {
  const char* name;
  // Goes into the define part of the script; the body stays empty.
  std::string define;
  const char* firstLine;  // TITLE: MESSAGE
};

void PrintTo(const CommandErrorCase& test, std::ostream* out) { *out << test.name; }

class CommandErrors : public ::testing::TestWithParam<CommandErrorCase> {};

TEST_P(CommandErrors, AreReported) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", GetParam().define));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 1);
  // If the output has no newline, find returns npos and substr takes the whole text.
  EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), GetParam().firstLine)
      << result.standardError;
}

// The index makes each decoder line distinct: the first is spi "d0.dll|x0". Each line ends in a
// newline, so callers can append further commands directly.
std::string manyDecoders(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "spi \"d" + std::to_string(i) + ".dll|x" + std::to_string(i) + "\"\n";
  return lines;
}

// 51 decoders is the smallest count that must fail, as the test below shows 50 being accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandErrors,
    ::testing::Values(CommandErrorCase{"transmode_unknown_word", "transmode sideways",
                                       "構文エラー: 不正な命令\"transmode\"です。"},
                      CommandErrorCase{"spi_table_full", manyDecoders(51), "エラー: SPI設定が多すぎます。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoaderSettings, FiftyDecodersAndTheTransparencyWordsAreAccepted) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("", manyDecoders(50) + "transmode copy\ntransmode alpha\ntransmode leftup\njpegmode"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, 0) << result.standardError;
}

}  // namespace
}  // namespace torvane::testing
