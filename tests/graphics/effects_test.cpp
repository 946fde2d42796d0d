// Transition effects seen from outside: the final frame of every kind, frames in the middle of
// a few kinds (the run stopped by --time-limit), the speed and skip rules, and the plug-in
// effect. The screen is 320 × 240; a run reaches *start at 505 ms of virtual time.

#include "graphics/fade_kernels.h"
#include "graphics/mul_table.h"
#include "support/scene_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace torvane::graphics {
// Beside the kernel type's own namespace, where the test framework looks for it.
void PrintTo(const FadeKernel* kernel, std::ostream* out) { *out << kernel->name; }
}  // namespace torvane::graphics

namespace torvane::testing {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kStart = 505;

// Old and new pictures tell their pixels apart: red and the low bit of blue give the column,
// green the row, and blue is 2 or 3 in the new picture only.
uint32_t oldPixel(int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | y << 8 | x >> 8); }
uint32_t newPixel(int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | y << 8 | (2 + (x >> 8))); }
bool isNew(const Rgb& colour) { return colour.blue >= 2; }
int columnOf(const Rgb& colour) { return colour.red + 256 * (colour.blue & 1); }

void writeScenePictures(GameFolder& game) {
  writeBmp(game, "old.bmp", kWidth, kHeight, oldPixel);
  writeBmp(game, "new.bmp", kWidth, kHeight, newPixel);
  writeBmp(game, "mask.bmp", 256, 4, [](int x, int) { return static_cast<uint32_t>(x * 0x010101); });
}

std::string effectGame(const std::string& body, const std::string& define = "") {
  return ";mode320\n" + gameScript("bg \"old.bmp\",1\n" + body, define);
}

ScreenshotRun runEffect(const std::string& body, int timeLimit = 0, const std::string& define = "") {
  GameFolder game;
  writeScenePictures(game);
  game.writeScript("0.txt", effectGame(body, define));
  RunOptions options;
  if (timeLimit > 0) options.extraArguments = {"--time-limit", std::to_string(timeLimit)};
  return runForScreenshot(game, options);
}

const std::pair<int, int> kSamples[] = {{0, 0}, {319, 239}, {160, 120}, {17, 33}, {300, 5}, {3, 230}};

struct KindCase {
  int kind;
  const char* image = nullptr;
};

void PrintTo(const KindCase& test, std::ostream* out) { *out << "kind " << test.kind; }

class EffectKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(EffectKind, EndsShowingTheNewScene) {
  const KindCase& test = GetParam();
  std::string tail = std::to_string(test.kind) + ",200" + (test.image ? std::string(",\"") + test.image + "\"" : "");
  ScreenshotRun run = runEffect("bg \"new.bmp\"," + tail);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  for (auto [x, y] : kSamples)
    EXPECT_EQ(run.image.at(x, y), rgbOf(newPixel(x, y))) << "at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Builtin, EffectKind,
                         ::testing::Values(KindCase{1}, KindCase{2}, KindCase{3}, KindCase{4}, KindCase{5},
                                           KindCase{6}, KindCase{7}, KindCase{8}, KindCase{9}, KindCase{10},
                                           KindCase{11}, KindCase{12}, KindCase{13}, KindCase{14},
                                           KindCase{15, "mask.bmp"}, KindCase{17}, KindCase{18, "mask.bmp"}),
                         [](const auto& info) { return "kind_" + std::to_string(info.param.kind); });

TEST(EffectEnding, MosaicOutLeavesLargeBlocksOfTheOldPicture) {
  ScreenshotRun run = runEffect("bg \"new.bmp\",16,200");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  // 160-pixel blocks laid from the bottom-left corner: block rows 80-239 and 0-79, each the
  // colour of its bottom-left pixel.
  EXPECT_EQ(run.image.at(10, 10), rgbOf(oldPixel(0, 79)));
  EXPECT_EQ(run.image.at(159, 80), rgbOf(oldPixel(0, 239)));
  EXPECT_EQ(run.image.at(200, 100), rgbOf(oldPixel(160, 239)));
  EXPECT_EQ(run.image.at(319, 0), rgbOf(oldPixel(160, 79)));
}

TEST(EffectEnding, PauseAndEffectZeroKeepTheOldPictureUntilTheNextUpdate) {
  for (const char* body : {"bg \"new.bmp\",90,100", "bg \"new.bmp\",0", "bg \"new.bmp\",16,100\nprint 0"}) {
    ScreenshotRun run = runEffect(body);
    ASSERT_EQ(run.result.status, 0) << run.result.standardError;
    EXPECT_FALSE(isNew(run.image.at(100, 100))) << body;
    ScreenshotRun updated = runEffect(std::string(body) + "\nprint 1");
    ASSERT_EQ(updated.result.status, 0) << updated.result.standardError;
    for (auto [x, y] : kSamples) EXPECT_EQ(updated.image.at(x, y), rgbOf(newPixel(x, y))) << body;
  }
}

// ---- frames in the middle ----

TEST(EffectMiddle, InterlacedColumnsShowEverySixteenthColumnSoFar) {
  // 16 steps of 100 ms; stopped during the eighth.
  ScreenshotRun run = runEffect("bg \"new.bmp\",2,1600", kStart + 750);
  ASSERT_EQ(run.result.status, 3) << run.result.standardError;
  int shown = 0;
  while (shown < 16 && isNew(run.image.at(shown, 0))) ++shown;
  EXPECT_EQ(shown, 8);
  for (int x = 0; x < kWidth; ++x)
    for (int y : {0, 120, 239}) {
      Rgb expected = rgbOf(x % 16 < shown ? newPixel(x, y) : oldPixel(x, y));
      ASSERT_EQ(run.image.at(x, y), expected) << "at " << x << ", " << y;
    }
}

TEST(EffectMiddle, ScrollFromTheLeftPushesTheOldPictureRight) {
  // 40 steps of (320 × 2000 / 640) / 80 = 12 ms; stopped after about 20.
  ScreenshotRun run = runEffect("bg \"new.bmp\",11,2000", kStart + 245);
  ASSERT_EQ(run.result.status, 3) << run.result.standardError;
  Rgb first = run.image.at(0, 50);
  ASSERT_TRUE(isNew(first));
  int pushed = kWidth - columnOf(first);  // how far the new picture has come in
  EXPECT_EQ(pushed % 8, 0);
  EXPECT_GT(pushed, 0);
  EXPECT_LT(pushed, kWidth);
  for (int x = 0; x < kWidth; ++x) {
    Rgb expected = rgbOf(x < pushed ? newPixel(kWidth - pushed + x, 50) : oldPixel(x - pushed, 50));
    ASSERT_EQ(run.image.at(x, 50), expected) << "at " << x;
  }
}

TEST(EffectMiddle, MaskWipeSwitchesDarkMaskValuesFirst) {
  ScreenshotRun run = runEffect("bg \"new.bmp\",15,2560,\"mask.bmp\"", kStart + 1280);
  ASSERT_EQ(run.result.status, 3) << run.result.standardError;
  int level = 0;
  while (level < 256 && isNew(run.image.at(level, 0))) ++level;
  EXPECT_GT(level, 1);
  EXPECT_LT(level, 255);
  // The mask is 256 wide, so it repeats from column 256 on.
  for (int x = 0; x < kWidth; ++x)
    for (int y : {0, 7, 239}) ASSERT_EQ(isNew(run.image.at(x, y)), x % 256 < level) << "at " << x << ", " << y;
}

TEST(EffectMiddle, CrossFadeBlendsAlternateBytesAtNeighbouringLevels) {
  GameFolder game;
  // Left half: black to white; right half: grey 100 to grey 200.
  writeBmp(game, "a.bmp", kWidth, kHeight, [](int x, int) { return x < 160 ? 0u : 0x646464u; });
  writeBmp(game, "b.bmp", kWidth, kHeight, [](int x, int) { return x < 160 ? 0xFFFFFFu : 0xC8C8C8u; });
  game.writeScript("0.txt", ";mode320\n" + gameScript("bg \"a.bmp\",1\nbg \"b.bmp\",10,2560"));
  RunOptions options;
  options.extraArguments = {"--time-limit", std::to_string(kStart + 1285)};
  ScreenshotRun run = runForScreenshot(game, options);
  ASSERT_EQ(run.result.status, 3) << run.result.standardError;
  // In memory a pixel is blue, green, red; the bytes of one parity share a level. Over black to
  // white the byte is the level itself.
  auto memoryByte = [&](int x, int y, int index) { return run.image.channel(x, y, 2 - index); };
  int levels[2] = {memoryByte(0, 0, 0), memoryByte(0, 0, 1)};
  EXPECT_EQ(std::abs(levels[0] - levels[1]), 1);
  EXPECT_GT(levels[0], 1);
  EXPECT_LT(levels[0], 254);
  for (int x = 0; x < kWidth; x += 7)
    for (int index = 0; index < 3; ++index) {
      int level = levels[(3 * x + index) % 2];
      int expected = x < 160 ? level : graphics::kMulTable[level][200] + graphics::kMulTable[255 - level][100];
      ASSERT_EQ(memoryByte(x, 120, index), expected) << "at " << x << ", byte " << index;
    }
}

// ---- speed and skipping ----

struct SpeedCase {
  const char* name;
  const char* define;
  const char* input;
  const char* before;  // the commands before the effect
  int timeLimit;       // after *start
  bool finishes;
};

void PrintTo(const SpeedCase& test, std::ostream* out) { *out << test.name; }

class EffectSpeed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(EffectSpeed, EffectTakesItsTime) {
  const SpeedCase& test = GetParam();
  GameFolder game;
  writeScenePictures(game);
  // Kind 2 of 1600 ms runs 16 steps of 100 ms, then pauses 30 ms.
  game.writeScript("0.txt", effectGame(std::string(test.before) + "\nbg \"new.bmp\",2,1600\nmov %1,1", test.define));
  RunOptions options;
  options.input = test.input;
  options.extraArguments = {"--time-limit", std::to_string(kStart + test.timeLimit)};
  RunResult result = runHeadless(game, options);
  EXPECT_EQ(result.status, test.finishes ? 0 : 3) << result.standardError;
  EXPECT_EQ(result.dump().count("%1"), test.finishes ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EffectSpeed,
    ::testing::Values(SpeedCase{"normal_is_not_done_early", "", "", "", 1500, false},
                      SpeedCase{"normal_with_its_pause", "", "", "", 1635, true},
                      SpeedCase{"pause_counts", "", "", "", 1620, false},
                      SpeedCase{"no_pause_with_effectblank_0", "effectblank 0", "", "", 1605, true},
                      SpeedCase{"speed_1_halves", "", "", "seteffectspeed 1", 835, true},
                      SpeedCase{"speed_2_is_instant", "", "", "seteffectspeed 2", 5, true},
                      SpeedCase{"control_is_eight_times_faster", "", "+0 keydown Control\n", "wait 10", 260, true},
                      SpeedCase{"without_control_not", "", "", "wait 10", 260, false},
                      SpeedCase{"control_with_effectcut_is_instant", "effectcut", "+0 keydown Control\n", "wait 10",
                                20, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The fades and mask wipes raise their level by the time a step took; where a step alone would
// not raise it, the step is stretched to duration / 256 (kind 18: / 512) ms, so the effect lasts
// its duration also when that is below a millisecond a step.
struct LevelTimeCase {
  const char* name;
  const char* tail;  // kind, duration and mask of the effect
  bool control;      // the skip key held: an eighth of the duration
  int duration;      // what the effect must last
};

void PrintTo(const LevelTimeCase& test, std::ostream* out) { *out << test.name; }

class LevelEffectTime : public ::testing::TestWithParam<LevelTimeCase> {};

TEST_P(LevelEffectTime, LastsItsDuration) {
  const LevelTimeCase& test = GetParam();
  GameFolder game;
  writeScenePictures(game);
  game.writeScript("0.txt", effectGame(std::string("wait 10\nresettimer\nbg \"new.bmp\",") + test.tail + "\ngettimer %1",
                                       "effectblank 0"));
  RunOptions options;
  if (test.control) options.input = "+0 keydown Control\n";
  RunResult result = runHeadless(game, options);
  ASSERT_EQ(result.status, 0) << result.standardError;
  const int elapsed = std::atoi(result.dump()["%1"].c_str());
  EXPECT_GE(elapsed, test.duration * 97 / 100);
  EXPECT_LE(elapsed, test.duration);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LevelEffectTime,
    ::testing::Values(LevelTimeCase{"fade_1000_ms", "10,1000", false, 1000},
                      LevelTimeCase{"fade_1000_ms_with_control_takes_125", "10,1000", true, 125},
                      LevelTimeCase{"fade_under_256_ms", "10,200", false, 200},
                      LevelTimeCase{"mask_wipe_under_256_ms", "15,200,\"mask.bmp\"", false, 200},
                      LevelTimeCase{"soft_mask_under_512_ms", "18,400,\"mask.bmp\"", false, 400},
                      LevelTimeCase{"soft_mask_with_control", "18,2000,\"mask.bmp\"", true, 250}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the plug-in effect ----

struct PluginCase {
  const char* name;
  const char* before;
  bool called;
  const char* record;
};

void PrintTo(const PluginCase& test, std::ostream* out) { *out << test.name; }

class PluginEffect : public ::testing::TestWithParam<PluginCase> {};

TEST_P(PluginEffect, IsCalledWithTheRectangleAndTheSceneIsShownAfterwards) {
  const PluginCase& test = GetParam();
  GameFolder game;
  std::filesystem::copy_file(TORVANE_TEST_EFFECT, game.path() / "testeffect.so");
  writeSolidBmp(game, "s.bmp", 20, 10, 0xFFFFFF);
  game.writeScript("0.txt", ";mode320\n" + gameScript(std::string(test.before) +
                                                      "\nbg #102030,1\nlsp 1,\":c;s.bmp\",40,50\n"
                                                      "print 99,400,\"testeffect.dll/fill 320 240\""));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  bool called = std::filesystem::exists(game.path() / "effect_call.txt");
  EXPECT_EQ(called, test.called);
  if (called) {
    EXPECT_EQ(game.readBytes("effect_call.txt"), test.record);
  }
  EXPECT_EQ(run.image.at(45, 55), rgbOf(0xFFFFFF));
  EXPECT_EQ(run.image.at(61, 61), rgbOf(0x102030));  // inside the rectangle, beside the sprite
  EXPECT_EQ(run.image.at(0, 0), test.called ? rgbOf(0x404040) : rgbOf(0x102030));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PluginEffect,
    ::testing::Values(PluginCase{"plain", "", true, "fill 320 240|400|40,50,61,61|48,32,16|1\n"},
                      PluginCase{"speed_1_halves_the_duration", "seteffectspeed 1", true,
                                 "fill 320 240|200|40,50,61,61|48,32,16|1\n"},
                      PluginCase{"speed_2_skips_the_plugin", "seteffectspeed 2", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the cross-fade kernels ----

class FadeKernel : public ::testing::TestWithParam<const graphics::FadeKernel*> {};

TEST_P(FadeKernel, MatchesTheTableForAllBytesAndBothParities) {
  const graphics::FadeKernel& kernel = *GetParam();
  // Every (scene, old) byte pair once, starting one byte into the buffers and of odd length so
  // that the vector forms' tails and alignment are exercised.
  constexpr int kBytes = 65536 + 37;
  std::vector<uint8_t> scene(kBytes + 1), old(kBytes + 1);
  for (int i = 0; i < kBytes; ++i) {
    scene[i + 1] = static_cast<uint8_t>(i & 0xFF);
    old[i + 1] = static_cast<uint8_t>((i >> 8) ^ (i * 7));
  }
  std::vector<uint8_t> out(kBytes + 1);
  for (int level = 0; level < 256; ++level)
    for (int parity = 0; parity < 2; ++parity) {
      for (int i = 0; i <= kBytes; ++i) out[i] = static_cast<uint8_t>(i * 13);
      kernel.alternateRow(out.data() + 1, scene.data() + 1, old.data() + 1, kBytes, level, parity);
      ASSERT_EQ(out[0], 0) << "wrote before the row";
      for (int i = 0; i < kBytes; ++i) {
        uint8_t expected = i % 2 == parity ? static_cast<uint8_t>(graphics::kMulTable[level][scene[i + 1]] +
                                                                   graphics::kMulTable[255 - level][old[i + 1]])
                                           : static_cast<uint8_t>((i + 1) * 13);
        ASSERT_EQ(out[i + 1], expected) << kernel.name << " level " << level << " parity " << parity << " byte " << i;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Available, FadeKernel,
                         ::testing::ValuesIn(graphics::availableFadeKernels().begin(),
                                             graphics::availableFadeKernels().end()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
}  // namespace torvane::testing
