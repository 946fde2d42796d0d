// The sample plug-in driven by headless runs: results it leaves for getret, the host callbacks
// it calls, the square its layer draws and moves on virtual time, and the errors of missing
// plug-ins and entries.

#include "support/scene_game.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

// The plug-in under another letter case than the script names it.
void addSamplePlugin(GameFolder& game) { fs::copy_file(TORVANE_SAMPLE_PLUGIN, game.path() / "SAMPLE.SO"); }

// A library with none of the entries the commands below look for.
void addEntrylessPlugin(GameFolder& game) { fs::copy_file(TORVANE_TEST_EFFECT, game.path() / "effect.so"); }

// Runs the body in a folder of its own that holds the plug-in and red.bmp, 4 by 2 pixels, which
// the sprite and picture tests load. The folder lasts until the run has ended.
RunResult runSample(const std::string& body, const std::string& define = "") {
  GameFolder game;
  addSamplePlugin(game);
  writeSolidBmp(game, "red.bmp", 4, 2, 0xFF0000);
  game.writeScript("0.txt", gameScript(body, define));
  return runHeadless(game);
}

// The plug-in leaves a number and a text, and getret picks one by the kind of its variable: %1
// takes the number, $1 the text. The library is found although script and file write its name in
// different letter cases.
TEST(ExecDll, PassesTheParameterTextAndLeavesResultsForGetret) {
  RunResult run = runSample(
      "exec_dll \"Sample.DLL/add 2 40\"\ngetret %1\ngetret $1\n"
      "exec_dll \"sample.dll/size\"\ngetret %2\ngetret $2\n"
      "exec_dll \"sample.dll\"\ngetret %3\ngetret $3\n");
  ASSERT_EQ(run.status, 0) << run.standardError;
  // Reading a missing variable with [] adds an empty entry to the map, so a check with count must
  // come before any [] on the same name.
  auto dump = run.dump();
  EXPECT_EQ(dump["%1"], "42");
  EXPECT_EQ(dump["$1"], "42");
  EXPECT_EQ(dump["%2"], "480");
  EXPECT_EQ(dump["$2"], "640,480");
  // Without a slash the parameter text is empty, which the plug-in does not know.
  EXPECT_EQ(dump["%3"], "-1");
  EXPECT_EQ(dump["$3"], "unknown command");
}

// Each callback is tried on something that exists and on something that does not. For a missing
// sprite or picture the text is all zeros and the number has no entry in the dump.
TEST(ExecDll, CallbacksReportSpritesAndLoadPictures) {
  RunResult run = runSample(
      "lsp 5,\":c/3,100,0;red.bmp\",0,0\nexec_dll \"sample.dll/sprite 5\"\ngetret %1\ngetret $1\n"
      "exec_dll \"sample.dll/sprite 1000\"\ngetret %2\ngetret $2\n"
      "exec_dll \"sample.dll/picture red.bmp\"\ngetret %3\ngetret $3\n"
      "exec_dll \"sample.dll/picture missing.bmp\"\ngetret %4\ngetret $4\n");
  ASSERT_EQ(run.status, 0) << run.standardError;
  auto dump = run.dump();
  EXPECT_EQ(dump["%1"], "3");
  EXPECT_EQ(dump["$1"], "1,2,3");  // a 4-pixel-wide picture of three cells draws 1 pixel wide
  EXPECT_EQ(dump.count("%2"), 0u);
  EXPECT_EQ(dump["$2"], "0,0,0");
  // The plug-in returns the picture's colour as one number, red in the highest of the three bytes:
  // 0xFF0000 is 16711680.
  EXPECT_EQ(dump["%3"], std::to_string(0xFF0000));
  EXPECT_EQ(dump["$3"], "4,2,0");
  EXPECT_EQ(dump.count("%4"), 0u);
  EXPECT_EQ(dump["$4"], "0,0,0");
}

// The script has no print command, so the colour can reach the screenshot only through the result
// of the call. Two opposite corners show that the fill covers the 640 by 480 screen.
TEST(ExecDll, AResultOfOneShowsWhatThePluginDrewOnTheScreen) {
  GameFolder game;
  addSamplePlugin(game);
  game.writeScript("0.txt", gameScript("exec_dll \"sample.dll/fill 10 200 30\"\n"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(0, 0), (Rgb{10, 200, 30}));
  EXPECT_EQ(run.image.at(639, 479), (Rgb{10, 200, 30}));
}

TEST(ExecDll, DrawsTheBackgroundAndASpriteOnTheScreen) {
  GameFolder game;
  addSamplePlugin(game);
  writeSolidBmp(game, "bg.bmp", 640, 480, 0x0000FF);
  writeSolidBmp(game, "red.bmp", 4, 2, 0xFF0000);
  // The sprite is loaded with lsph, hidden, so the red in the picture comes from the plug-in's
  // stamp and the corner at (0, 0), its own place, stays blue.
  game.writeScript("0.txt", gameScript("bg \"bg.bmp\",1\nlsph 5,\":c;red.bmp\",0,0\nexec_dll \"sample.dll/stamp 5 100 60\"\n"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  // Stamped at (100, 60), the 4 by 2 sprite covers x 100 to 103 and y 60 to 61. The first two
  // points are its corners, and x = 104 is the first column of background again.
  EXPECT_EQ(run.image.at(100, 60), (Rgb{255, 0, 0}));
  EXPECT_EQ(run.image.at(103, 61), (Rgb{255, 0, 0}));
  EXPECT_EQ(run.image.at(104, 61), (Rgb{0, 0, 255}));
  EXPECT_EQ(run.image.at(0, 0), (Rgb{0, 0, 255}));
}

// The plug-in does not return by itself. The input asks to close after 100 ms and confirms, and
// the call must then let go; %1 stays unset because the script never reaches the mov.
TEST(ExecDll, APluginWaitingForTheShutdownEndsWithTheRun) {
  GameFolder game;
  addSamplePlugin(game);
  game.writeScript("0.txt", gameScript("exec_dll \"sample.dll/wait\"\nmov %1,1\n"));
  RunOptions options;
  options.input = "+100 close\n+0 answer yes\n";
  RunResult run = runHeadless(game, options);
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.dump().count("%1"), 0u);
}

TEST(Exports, TheExecutableExportsEveryHostCallback) {
  // Plug-ins find the callbacks by name in the running program, so they must be in its dynamic
  // symbol table, which -D lists.
  RunResult run = runProgram("/usr/bin/nm", {"-D", "--defined-only", TORVANE_BINARY});
  ASSERT_EQ(run.status, 0) << run.standardError;
  for (const char* name : {"TorvGetWindow", "TorvGetWindowSize", "TorvGetDestDC", "TorvGetSrcDC", "TorvRefreshWindow",
                           "TorvDoEvents", "TorvGetFontType", "TVAGetFile", "AllocDIB", "FreeDIB", "GetSpriteData",
                           "BltSpriteTo", "BltBGTo", "RenderSprite", "DrawClear", "DrawFill", "DrawBG", "DrawBG2",
                           "DrawSP", "DrawSP2"})
    EXPECT_NE(run.standardOutput.find(std::string(" T ") + name + "\n"), std::string::npos) << name;
}

// Layer 3 gets a square of 32 pixels with its corner at (40, 30), in orange. The interval is the
// time in milliseconds between Timer calls. The body decides whether a sprite "*3" shows the
// layer.
ScreenshotRun runLayer(const std::string& body, int interval = 0) {
  GameFolder game;
  addSamplePlugin(game);
  game.writeScript("0.txt", gameScript(body, "setlayer 3," + std::to_string(interval) + ",\"sample.dll/40 30 32 ff8000\""));
  return runForScreenshot(game);
}

TEST(Layer, DrawsIntoTheSceneWhereItsSpriteIsShown) {
  ScreenshotRun run = runLayer("lsp 10,\"*3\"\nprint 1\n");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  const Rgb orange{255, 128, 0}, black{};
  // The square covers x 40 to 71 and y 30 to 61. These are two opposite corners; the three black
  // points lie one pixel to the left, right and below.
  EXPECT_EQ(run.image.at(40, 30), orange);
  EXPECT_EQ(run.image.at(71, 61), orange);
  EXPECT_EQ(run.image.at(39, 30), black);
  EXPECT_EQ(run.image.at(72, 61), black);
  EXPECT_EQ(run.image.at(40, 62), black);
}

TEST(Layer, TakesItsSpritesPlaceBesideTheCharacters) {
  // A sprite numbered above humanz (499) is drawn before the characters, one below it after them.
  for (auto [number, expected] : {std::pair{600, Rgb{0, 255, 0}}, std::pair{400, Rgb{255, 128, 0}}}) {
    GameFolder game;
    addSamplePlugin(game);
    writeSolidBmp(game, "wall.bmp", 640, 480, 0x00FF00);
    // The character's picture fills the screen, so the point inside the square is green when the
    // character is drawn over the layer and orange when the layer comes last.
    game.writeScript("0.txt", gameScript("ld c,\":c;wall.bmp\",1\nlsp " + std::to_string(number) + ",\"*3\"\nprint 1\n",
                                         "setlayer 3,0,\"sample.dll/40 30 32 ff8000\""));
    ScreenshotRun run = runForScreenshot(game);
    ASSERT_EQ(run.result.status, 0) << run.result.standardError;
    EXPECT_EQ(run.image.at(50, 40), expected) << number;
  }
}

// setlayer alone shows nothing: the layer is drawn through a sprite that names it, and this script
// has none.
TEST(Layer, DrawsNothingWithoutItsSprite) {
  ScreenshotRun run = runLayer("print 1\n");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(50, 40), (Rgb{}));
}

TEST(Layer, AMessageThatChangesThePictureIsShownAtTheNextUpdate) {
  // The second print is the update that brings the new colour to the screen; the message itself is
  // sent after the first one.
  ScreenshotRun run = runLayer("lsp 10,\"*3\"\nprint 1\nlayermessage 3,\"colour 3080ff\"\nprint 1\n");
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(50, 40), (Rgb{0x30, 0x80, 0xFF}));
}

TEST(Layer, TimerRunsOnVirtualTimeWhileTheSpriteIsShown) {
  // Every Timer call moves the square 32 pixels to the right and is shown.
  ScreenshotRun run = runLayer(
      "lsp 10,\"*3\"\nprint 1\nwait 1000\nlayermessage 3,\"ticks\"\ngetret %1\nlayermessage 3,\"where\"\n"
      "getret $1\nvsp 10,0\nwait 1000\nlayermessage 3,\"ticks\"\ngetret %2\nvsp 10,1\nprint 1\n",
      100);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  auto dump = run.result.dump();
  // A call comes once more than 100 ms have passed since the last one.
  int ticks = std::stoi(dump["%1"]);
  // Calls need more than 100 ms between them, so one second can hold 9 or 10 depending on the
  // steps of the clock. The place is therefore worked out from the count: 10 ticks give 40 + 320 =
  // 360.
  EXPECT_GE(ticks, 9);
  EXPECT_LE(ticks, 10);
  EXPECT_EQ(dump["$1"], std::to_string(40 + 32 * ticks) + ",30");
  // A hidden layer sprite gets no Timer calls.
  EXPECT_EQ(dump["%2"], dump["%1"]);
  int x = 40 + 32 * ticks;
  EXPECT_EQ(run.image.at(x, 30), (Rgb{255, 128, 0}));
  // The pixel just left of the square is black, so its earlier places have been cleared.
  EXPECT_EQ(run.image.at(x - 1, 30), (Rgb{}));
}

TEST(Layer, TheSquareComesBackOnTheLeftOnceItHasLeftTheScreen) {
  // About 25 calls take the square 800 pixels to the right, past the 640 of the screen.
  ScreenshotRun run = runLayer(
      "lsp 10,\"*3\"\nprint 1\nwait 2500\nlayermessage 3,\"ticks\"\ngetret %1\nlayermessage 3,\"where\"\ngetret $1\n",
      100);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  auto dump = run.result.dump();
  int ticks = std::stoi(dump["%1"]);
  // Without this the test could pass with a square that never left the screen, where the remainder
  // below changes nothing.
  ASSERT_GT(40 + 32 * ticks, 640);
  // With 24 ticks the square would be at 40 + 768 = 808, and it comes back at 808 - 640 = 168.
  int x = (40 + 32 * ticks) % 640;
  EXPECT_EQ(dump["$1"], std::to_string(x) + ",30");
  EXPECT_EQ(run.image.at(x, 30), (Rgb{255, 128, 0}));
}

// A jump to a label that does not exist ends the run with status 1 instead of 0, yet the layer's
// Finalize must write the same file in both cases.
TEST(Layer, IsFinalizedWhenTheRunEndsAndAfterAScriptError) {
  for (const char* ending : {"end", "goto *nowhere"}) {
    GameFolder game;
    addSamplePlugin(game);
    game.writeScript("0.txt", gameScript(ending, "setlayer 0,0,\"sample.dll/0 0 8 ffffff\""));
    RunResult run = runHeadless(game);
    EXPECT_EQ(run.status, std::string(ending) == "end" ? 0 : 1) << run.standardError;
    EXPECT_EQ(game.readBytes("sample_finalized.txt"), "0\n") << ending;
  }
}

TEST(SampleGame, PlaysToItsEnd) {
  GameFolder game;
  fs::copy(TORVANE_SAMPLE_GAME_FOLDER, game.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  RunOptions options;
  options.input = "wait click 10 10\nwait click 10 10\nwait click 10 10\n";
  RunResult run = runHeadless(game, options);
  ASSERT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(run.dump()["%0"], "5");
}

struct ErrorCase {
  const char* name;
  const char* body;
  // Goes into the script's definitions, where setlayer belongs. The two cases with a wrong slot
  // number fail there and have no body.
  const char* define;
  const char* message;
};

void PrintTo(const ErrorCase& test, std::ostream* out) { *out << test.name; }

class PluginError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PluginError, EndsTheRunWithItsMessage) {
  GameFolder game;
  // Both plug-ins are present in each case, so none.dll is the one library that cannot be found;
  // effect.dll is found but lacks the entry wanted.
  addSamplePlugin(game);
  addEntrylessPlugin(game);
  game.writeScript("0.txt", gameScript(GetParam().body, GetParam().define));
  RunResult run = runHeadless(game);
  EXPECT_EQ(run.status, 1);
  // The message is looked for together with the prefix, which the cases leave out.
  EXPECT_NE(run.standardError.find(std::string("エラー: ") + GetParam().message), std::string::npos) << run.standardError;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PluginError,
    ::testing::Values(
        ErrorCase{"exec_dll of a missing library", "exec_dll \"none.dll/x\"", "", "exec_dllへのDLL指定が不正です"},
        ErrorCase{"exec_dll without the main entry", "exec_dll \"effect.dll/x\"", "", "exec_dllへのDLL指定が不正です"},
        ErrorCase{"layermessage without a Message entry", "layermessage 1,\"x\"", "setlayer 1,0,\"effect.dll\"",
                  "そのレイヤにはメッセージ関数がありません。"},
        ErrorCase{"layermessage to an empty slot", "layermessage 2,\"x\"", "", "そのレイヤにはメッセージ関数がありません。"},
        ErrorCase{"setlayer of slot 32", "", "setlayer 32,0,\"sample.dll\"", "レイヤ番号が不正です"},
        ErrorCase{"setlayer of slot -1", "", "setlayer -1,0,\"sample.dll\"", "レイヤ番号が不正です"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "setlayer of slot -1" becomes
      // setlayer_of_slot__1. Names must still differ after this. The cast is needed because
      // isalnum is undefined for negative values.
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace torvane::testing
