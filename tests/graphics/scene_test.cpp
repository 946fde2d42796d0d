// The scene on screen: layer order, backgrounds, the scene commands' records and errors, the
// screen filters and the cell-animation tick. Expected pixels are worked out from the blend
// formulas, not taken from earlier screenshots.

#include "graphics/compose.h"
#include "engine/engine.h"
#include "support/in_process.h"
#include "support/picture_files.h"
#include "support/scene_game.h"
#include "support/script_cases.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs small game scripts and compares what lands on screen, or in the engine's records, with
// values worked out by hand. Screenshot tests put pictures and a script into a GameFolder, run the
// game at 320 by 240 through smallGame and read pixels of the resulting image. Record tests go
// through runScene, which runs the script in process and keeps the engine, so they can inspect
// characters, sprites and the changed area or call compose and idleTick themselves. Pictures have
// to be written before the run, because the commands load them by name.
constexpr const char* kSmallScreen = ";mode320\n";

std::string smallGame(const std::string& body, const std::string& define = "") {
  return kSmallScreen + gameScript(body, define);
}

// Surfaces store a pixel as blue, green, red, so the bytes are turned round for Rgb.
Rgb pixelOf(const graphics::Surface& surface, int x, int y) {
  const uint8_t* pixel = surface.rowFromTop(y) + x * 3;
  return {pixel[2], pixel[1], pixel[0]};
}

const Rgb kBackground = rgbOf(0x102030);
const Rgb kRed = rgbOf(0xFF0000), kGreen = rgbOf(0x00FF00), kBlue = rgbOf(0x0000FF), kBlack{};

void writeColourSquares(GameFolder& game) {
  writeSolidBmp(game, "red.bmp", 40, 40, 0xFF0000);
  writeSolidBmp(game, "green.bmp", 40, 40, 0x00FF00);
  writeSolidBmp(game, "blue.bmp", 20, 20, 0x0000FF);
}

// Reads the stack at points covered by different numbers of layers. Sprite 600 and the character
// both span 140 to 179 and the blue sprite begins at (150, 210), so (145, 205) shows two layers
// over the background and (155, 215) shows three.
TEST(SceneLayers, BackgroundLowerSpriteCharacterUpperSprite) {
  GameFolder game;
  writeColourSquares(game);
  // The character stands centred on x = 160 with its feet on the bottom line: (140, 200).
  game.writeScript("0.txt", smallGame("bg #102030,1\n"
                                      "lsp 600,\":c;red.bmp\",140,200,128\n"
                                      "ld c,\":c;green.bmp\",0\n"
                                      "tal c,100,0\n"
                                      "lsp 100,\":c;blue.bmp\",150,210,128\n"
                                      "print 1"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  // Built from the bottom up: blend takes the upper colour first, and its result is the ground for
  // the next layer. Red over green would give another colour, so this pixel proves the order.
  Rgb underCharacter = blend(kGreen, blend(kRed, kBackground, 128), 100);
  EXPECT_EQ(run.image.at(145, 205), underCharacter) << describe(run.image.at(145, 205));
  EXPECT_EQ(run.image.at(155, 215), blend(kBlue, underCharacter, 128));
  EXPECT_EQ(run.image.at(139, 205), kBackground);
  EXPECT_EQ(run.image.at(0, 0), kBackground);
}

// The red sprite spans 120 to 159 and the character 140 to 179, so their overlap shows which one
// is in front. Sprite 1 is still visible at x = 125, where the character does not reach.
TEST(SceneLayers, HumanzZeroPutsOnlySpriteZeroInFrontOfTheCharacters) {
  GameFolder game;
  writeColourSquares(game);
  game.writeScript("0.txt", smallGame("bg #102030,1\n"
                                      "lsp 1,\":c;red.bmp\",120,200,128\n"
                                      "ld c,\":c;green.bmp\",0\n"
                                      "lsp 0,\":c;blue.bmp\",150,210,128\n"
                                      "print 1",
                                      "humanz 0"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(125, 205), blend(kRed, kBackground, 128));
  EXPECT_EQ(run.image.at(145, 205), kGreen);  // sprite 1 is hidden behind the opaque character
  EXPECT_EQ(run.image.at(155, 215), blend(kBlue, kGreen, 128));
}

// Images painted with today's tools come in every BMP depth; each one draws, with its key colour
// and its alpha, as the 24-bit picture of the same colours would.
TEST(SceneLayers, EveryBmpDepthAndRunLengthFileDraws) {
  GameFolder game;
  auto write = [&](const std::string& name, BmpOptions options) {
    options.width = 20;
    options.height = 20;
    game.writeBytes(name, bmpFile(options));
  };
  BmpOptions oneBit;
  oneBit.bitsPerPixel = 1;
  oneBit.paletteColour = [](int i) { return i ? 0xFF0000u : 0x000000u; };
  oneBit.pixel = [](int x, int) { return static_cast<uint32_t>(x >= 10); };  // black left half, red right
  write("one.bmp", oneBit);
  BmpOptions fourBit;
  fourBit.bitsPerPixel = 4;
  fourBit.paletteColour = [](int i) { return i == 9 ? 0x00FF00u : 0u; };
  fourBit.pixel = [](int, int) { return 9u; };
  write("four.bmp", fourBit);
  BmpOptions sixteen;
  sixteen.bitsPerPixel = 16;
  sixteen.pixel = [](int, int) { return 0x001Fu; };  // full blue in 5-5-5
  write("sixteen.bmp", sixteen);
  BmpOptions thirtyTwo;
  thirtyTwo.bitsPerPixel = 32;
  thirtyTwo.pixel = [](int, int) { return 0xFF808080u; };
  write("thirtytwo.bmp", thirtyTwo);
  BmpOptions runLength;
  runLength.bitsPerPixel = 8;
  runLength.compression = 1;
  runLength.paletteColour = [](int i) { return i == 3 ? 0xFFFF00u : 0u; };
  // Four bytes a row: a run of 0x14 = 20 pixels of index 3, then the end-of-line code 0, 0. The
  // length is given because a plain C string would stop at the first zero byte.
  for (int row = 0; row < 20; ++row) runLength.encodedPixels += std::string("\x14\x03\x00\x00", 4);
  write("rle.bmp", runLength);
  // The pictures are 20 wide and stand 40 apart, so x = 45 is five pixels into the second and x =
  // 175 fifteen pixels into the last. The first one's key is its top-left black, so its left half
  // drops out.
  game.writeScript("0.txt", smallGame("bg #102030,1\n"
                                      "lsp 1,\":l;one.bmp\",0,0\n"
                                      "lsp 2,\":c;four.bmp\",40,0\n"
                                      "lsp 3,\":c;sixteen.bmp\",80,0\n"
                                      "lsp 4,\":c;thirtytwo.bmp\",120,0,128\n"
                                      "lsp 5,\":c;rle.bmp\",160,0\n"
                                      "print 1"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(5, 5), kBackground);  // the top-left key colour stays transparent
  EXPECT_EQ(run.image.at(15, 5), kRed);
  EXPECT_EQ(run.image.at(45, 5), kGreen);
  EXPECT_EQ(run.image.at(85, 5), kBlue);
  EXPECT_EQ(run.image.at(125, 5), blend(rgbOf(0x808080), kBackground, 128));
  EXPECT_EQ(run.image.at(175, 15), rgbOf(0xFFFF00));
}

struct OrderCase {
  const char* name;
  const char* order;
  std::vector<Rgb> drawnBottomToTop;
};

void PrintTo(const OrderCase& test, std::ostream* out) { *out << test.name; }

class HumanOrder : public ::testing::TestWithParam<OrderCase> {};

// All three characters stand on x = 160 at alpha 128, so the pixel mixes their colours and depends
// on the order. Opaque squares would show just the topmost one.
TEST_P(HumanOrder, DrawsTheLettersFromTheThirdToTheFirst) {
  const OrderCase& test = GetParam();
  GameFolder game;
  writeSolidBmp(game, "l.bmp", 40, 40, 0xFF0000);
  writeSolidBmp(game, "c.bmp", 40, 40, 0x00FF00);
  writeSolidBmp(game, "r.bmp", 40, 40, 0x0000FF);
  game.writeScript("0.txt", smallGame(std::string("ld l,\":c;l.bmp\",0\nld c,\":c;c.bmp\",0\nld r,\":c;r.bmp\",0\n"
                                                  "tal l,128,0\ntal c,128,0\ntal r,128,0\nhumanorder \"") +
                                          test.order + "\",1",
                                      "humanpos 160,160,160"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  Rgb expected = kBlack;
  for (const Rgb& colour : test.drawnBottomToTop) expected = blend(colour, expected, 128);
  EXPECT_EQ(run.image.at(160, 220), expected) << describe(run.image.at(160, 220));
}

// The letters name the stack from front to back: lcr puts l in front, so blue is drawn first and
// red last. An empty string acts like rcl, upper case counts as lower, and a letter that is left
// out or unknown draws nothing, which leaves x?r with blue alone.
INSTANTIATE_TEST_SUITE_P(Orders, HumanOrder,
                         ::testing::Values(OrderCase{"empty_is_left_centre_right", "", {kRed, kGreen, kBlue}},
                                           OrderCase{"rcl_is_the_default", "rcl", {kRed, kGreen, kBlue}},
                                           OrderCase{"lcr_puts_left_on_top", "lcr", {kBlue, kGreen, kRed}},
                                           OrderCase{"upper_case_letters", "LCR", {kBlue, kGreen, kRed}},
                                           OrderCase{"two_letters_draw_two", "cl", {kRed, kGreen}},
                                           OrderCase{"other_letters_draw_nothing", "x?r", {kBlue}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The opaque sprite covers the whole background, which has to come back once the sprite is hidden.
// The point (150, 220) also lies inside the character, so the character must be gone as well.
TEST(SceneLayers, AllsphideStillDrawsTheBackgroundUnderAFullScreenSprite) {
  GameFolder game;
  writeSolidBmp(game, "full.bmp", 320, 240, 0xFFFFFF);
  writeColourSquares(game);
  game.writeScript("0.txt", smallGame("bg #102030,1\nlsp 5,\":c;full.bmp\",0,0,255\nld c,\":c;green.bmp\",1\n"
                                      "allsphide\nprint 1"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(0, 0), kBackground);
  EXPECT_EQ(run.image.at(150, 220), kBackground);

  game.writeScript("0.txt", smallGame("bg #102030,1\nlsp 5,\":c;full.bmp\",0,0,255\nallsphide\nallspresume\nprint 1"));
  ScreenshotRun resumed = runForScreenshot(game);
  ASSERT_EQ(resumed.result.status, 0) << resumed.result.standardError;
  EXPECT_EQ(resumed.image.at(150, 220), rgbOf(0xFFFFFF));
}

// Puts the position into the colour, red for x and green for y, so a screen pixel tells where in
// the picture it came from. The blue of 7 keeps even gradient(0, 0) apart from black. Coordinates
// wrap at 256: (359, 269) gives 103 and 13.
uint32_t gradient(int x, int y) { return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | 7); }

struct BackgroundCase {
  const char* name;
  const char* define;
  const char* body;
  std::vector<std::pair<std::pair<int, int>, Rgb>> pixels;
};

void PrintTo(const BackgroundCase& test, std::ostream* out) { *out << test.name; }

class Background : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(Background, ShowsTheExpectedPixels) {
  const BackgroundCase& test = GetParam();
  GameFolder game;
  writeBmp(game, "small.bmp", 160, 120, gradient);
  writeBmp(game, "large.bmp", 400, 300, gradient);
  game.writeScript("0.txt", smallGame(test.body, test.define));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  for (const auto& [position, colour] : test.pixels)
    EXPECT_EQ(run.image.at(position.first, position.second), colour)
        << "at " << position.first << ", " << position.second << ": " << describe(run.image.at(position.first, position.second));
}

// Centring halves the difference in size. The small picture starts at (320 - 160) / 2 = 80 and
// (240 - 120) / 2 = 60; the large one loses 40 columns and 30 rows on each side, so screen (319,
// 239) shows its (359, 269). bgalia takes x, y, width and height, which makes 100 + 200 = 300 the
// first column outside.
INSTANTIATE_TEST_SUITE_P(
    Forms, Background,
    ::testing::Values(
        BackgroundCase{"colour", "", "bg #ff8000,1", {{{0, 0}, rgbOf(0xFF8000)}, {{319, 239}, rgbOf(0xFF8000)}}},
        BackgroundCase{"white_word", "", "bg white,1", {{{10, 10}, rgbOf(0xFFFFFF)}}},
        BackgroundCase{"black_after_white", "", "bg white,1\nbg black,1", {{{10, 10}, kBlack}}},
        BackgroundCase{"string_variable_names_the_image", "", "mov $1,\"small.bmp\"\nbg $1,1",
                       {{{80, 60}, rgbOf(gradient(0, 0))}}},
        BackgroundCase{"small_image_centred_on_black",
                       "",
                       "bg \"small.bmp\",1",
                       {{{80, 60}, rgbOf(gradient(0, 0))},
                        {{239, 179}, rgbOf(gradient(159, 119))},
                        {{79, 60}, kBlack},
                        {{240, 179}, kBlack}}},
        BackgroundCase{"large_image_centred_and_cut",
                       "",
                       "bg \"large.bmp\",1",
                       {{{0, 0}, rgbOf(gradient(40, 30))}, {{319, 239}, rgbOf(gradient(359, 269))}}},
        BackgroundCase{"area_shows_the_background_in_its_rectangle_only",
                       "bgalia 100,50,200,100",
                       "bg #ff0000,1",
                       {{{99, 60}, kBlack},
                        {{100, 50}, kRed},
                        {{299, 149}, kRed},
                        {{300, 149}, kBlack},
                        {{150, 150}, kBlack}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the records, in process ----

struct SceneRun {
  GameFolder game;
  InProcessRun run;
  // Dereferences the pointer that the run left behind, so runScene has to come first.
  Engine& engine() { return *run.engine; }
};

// Returns nothing because ASSERT_EQ needs a void function, so the result goes into the scene
// passed in. Without the mode line the screen is 640 by 480, which the positions in the record
// tests rest on.
void runScene(SceneRun& scene, const std::string& body, const std::string& define = "") {
  scene.game.writeScript("0.txt", gameScript(body, define));
  scene.run = runInProcess(scene.game);
  ASSERT_EQ(scene.run.status, base::ExitStatus::Normal) << (scene.run.error ? scene.run.error->message : "");
}

// The centre character stands on x = 320 with its feet at 480, giving 320 - 100 = 220 and 480 -
// 400 = 80. The left one stands on 160; its picture is 400 wide, but half of that is mask.
TEST(SceneRecords, CharacterPlacementUsesTheDrawnCellAndLeavesTheScreenUntilShown) {
  SceneRun scene;
  writeSolidBmp(scene.game, "tall.bmp", 200, 400, 0xFFFFFF);
  writeSolidBmp(scene.game, "wide.bmp", 400, 100, 0xFFFFFF);
  runScene(scene, "ld c,\":c;tall.bmp\",0\nld l,\":a;wide.bmp\",0");
  const auto& characters = scene.engine().graphics.characters;
  EXPECT_EQ(characters[1].x, 220);
  EXPECT_EQ(characters[1].y, 80);
  EXPECT_EQ(characters[0].x, 160 - 100);  // the drawn half of the alpha image is centred
  EXPECT_EQ(characters[0].y, 380);
  // This point lies inside the tall white character and is still black: with effect 0, ld records
  // the character and leaves the screen alone.
  EXPECT_EQ(pixelOf(scene.engine().screenSurface, 300, 200), kBlack);
  const auto& dirty = scene.engine().graphics.sceneSettings.dirty;
  // The area joins both characters: left comes from the wide one, top from the tall one, and right
  // is 220 + 200 plus a margin of one. The same sum would put the bottom at 481.
  EXPECT_EQ(dirty.left, 60);
  EXPECT_EQ(dirty.top, 80);
  EXPECT_EQ(dirty.right, 421);
  EXPECT_EQ(dirty.bottom, 479);  // clamped to the screen
}

// The third value of humanpos belongs to r, so the 100 wide picture starts at 30 - 50 = -20. The
// record keeps a position left of the screen as it is.
TEST(SceneRecords, UnderlineAndHumanposMoveLaterCharacters) {
  SceneRun scene;
  writeSolidBmp(scene.game, "a.bmp", 100, 50, 0xFFFFFF);
  runScene(scene, "ld r,\":c;a.bmp\",0", "humanpos 10,20,30");
  EXPECT_EQ(scene.engine().graphics.characters[2].x, 30 - 50);
  EXPECT_EQ(scene.engine().graphics.characters[2].y, 480 - 50);
}

// msp adds to what is stored: full alpha 255 less 20 gives 235, and x goes from 0 to 10. amsp sets
// the position outright. Alpha values of 300 end at 255, even for character r, which was not
// loaded. Sprites 7 and 8 differ in the vsp call alone.
TEST(SceneRecords, SpriteAlphaPositionAndVisibility) {
  SceneRun scene;
  writeSolidBmp(scene.game, "s.bmp", 10, 10, 0xFFFFFF);
  runScene(scene,
           "lsp 3,\":c;s.bmp\",0,0\nmsp 3,10,0,-20\n"
           "lsp 4,\":c;s.bmp\",0,0,40\namsp 4,5,6,300\n"
           "lsph 7,\":c;s.bmp\",1,2\nlsph 8,\":c;s.bmp\",1,2\nvsp 8,1\n"
           "tal r,300,0\ncell 9,2");
  const auto& sprites = scene.engine().graphics.sprites;
  EXPECT_EQ(sprites[3].surface.alpha, 235);
  EXPECT_EQ(sprites[3].x, 10);
  EXPECT_EQ(sprites[4].surface.alpha, 255);
  EXPECT_EQ(sprites[4].x, 5);
  EXPECT_EQ(sprites[4].y, 6);
  EXPECT_EQ(sprites[7].visible, 0);
  EXPECT_EQ(sprites[8].visible, 1);
  EXPECT_EQ(sprites[9].surface.cell, 2);  // stored even on an unnamed sprite
  EXPECT_EQ(scene.engine().graphics.characters[2].surface.alpha, 255);
}

// Loading a hidden sprite changes nothing on screen, so the area to redraw stays empty. The second
// scene shows a 10 pixel sprite at -5: left and top stop at 0, right and bottom are -5 + 10 plus
// the margin of one.
TEST(SceneRecords, HiddenSpriteAddsNothingAndAreasAreClampedToTheScreen) {
  SceneRun scene;
  writeSolidBmp(scene.game, "s.bmp", 10, 10, 0xFFFFFF);
  runScene(scene, "lsph 7,\":c;s.bmp\",100,100");
  EXPECT_TRUE(scene.engine().graphics.sceneSettings.dirty.empty());

  SceneRun moved;
  writeSolidBmp(moved.game, "s.bmp", 10, 10, 0xFFFFFF);
  runScene(moved, "lsp 7,\":c;s.bmp\",-5,-5");
  const auto& dirty = moved.engine().graphics.sceneSettings.dirty;
  EXPECT_EQ(dirty.left, 0);
  EXPECT_EQ(dirty.top, 0);
  EXPECT_EQ(dirty.right, 6);
  EXPECT_EQ(dirty.bottom, 6);
}

// Sprite 6 is loaded after csp -1, so it survives the clearing. Its 10 pixel picture holds two
// cells, so getspsize gives the width 10 / 2 = 5, the height 10 and the cell count 2.
TEST(SceneRecords, ClearingCharactersAndSprites) {
  SceneRun scene;
  writeSolidBmp(scene.game, "s.bmp", 10, 10, 0xFFFFFF);
  runScene(scene,
           "ld l,\":c;s.bmp\",0\nld r,\":c;s.bmp\",0\ncl a,1\n"
           "lsp 3,\":c;s.bmp\",1,1\nlsp 5,\":c;s.bmp\",1,1\ncsp -1\n"
           "lsp 6,\":c/2,0,3;s.bmp\",0,0\ngetspsize 6,%4,%5,%6");
  Engine& engine = scene.engine();
  for (const auto& character : engine.graphics.characters) EXPECT_TRUE(character.name.empty());
  EXPECT_TRUE(engine.graphics.sprites[3].name.empty());
  // Clearing also moves a sprite to -1000 on both axes; x is read on one sprite and y on the
  // other.
  EXPECT_EQ(engine.graphics.sprites[3].x, -1000);
  EXPECT_EQ(engine.graphics.sprites[5].y, -1000);
  EXPECT_EQ(engine.variables.getNum(4), 5);
  EXPECT_EQ(engine.variables.getNum(5), 10);
  EXPECT_EQ(engine.variables.getNum(6), 2);
}

TEST(SceneRecords, EffectSpeedIsReadBack) {
  SceneRun scene;
  runScene(scene, "seteffectspeed 1\ngeteffectspeed %7");
  EXPECT_EQ(scene.engine().variables.getNum(7), 1);
}

class SceneErrors : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SceneErrors, ReportTitleAndMessage) { expectOutcome(GetParam()); }

// Numbers sit next to the limits: humanz fails at -1 and 1000, effect at 1 and 256. The getspsize
// cases put a literal or a string variable where a number variable is due and keep the arguments
// before it valid, so that the check in question is reached.
INSTANTIATE_TEST_SUITE_P(
    Commands, SceneErrors,
    ::testing::Values(
        ScriptCase{"humanz_above_999", "humanz 1000", "", "エラー: humanz指定が範囲外です。"},
        ScriptCase{"humanz_below_0", "humanz -1", "", "エラー: humanz指定が範囲外です。"},
        ScriptCase{"msp_after_csp_all", "", "csp -1\nmsp 5,0,0",
                   "エラー: 定義されていないスプライト5を使おうとしました。"},
        ScriptCase{"amsp_unnamed", "", "amsp 12,0,0", "エラー: 定義されていないスプライト12を使おうとしました。"},
        ScriptCase{"getspsize_second", "", "getspsize 0,1,%2", "構文エラー: getspsizeの第ニ引数は数字変数です。"},
        ScriptCase{"getspsize_third", "", "getspsize 0,%1,$2", "構文エラー: getspsizeの第三引数は数字変数です。"},
        ScriptCase{"getspsize_fourth", "", "getspsize 0,%1,%2,3",
                   "構文エラー: getspsizeの第四引数は数字変数です。"},
        ScriptCase{"effect_slot_one_is_fixed", "effect 1,10,500", "",
                   "パラメータエラー: effect命令の第一パラメータは2～255です。"},
        ScriptCase{"effect_slot_256", "effect 256,10,500", "",
                   "パラメータエラー: effect命令の第一パラメータは2～255です。"},
        ScriptCase{"undefined_effect_slot", "", "print 7", "エラー: 未定義のエフェクトを使いました"},
        ScriptCase{"unknown_effect_kind", "", "print 50,100",
                   "エラー: 不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
        ScriptCase{"geteffectspeed_without_percent", "", "geteffectspeed 5",
                   "構文エラー: geteffectspeedの第一引数は数字変数です。"},
        ScriptCase{"effect_plugin_missing", "", "print 99,100,\"nosuch.dll/x\"",
                   "エラー: エフェクトに指定したDLLが不正です"},
        ScriptCase{"missing_image", "", "lsp 1,\"none.bmp\",0,0", "ロードエラー: ファイルnone.bmpを開けません。"}),
    CaseName());

// ---- screen filters ----

struct FilterCase {
  const char* name;
  // 1 inverts before the tint, 2 after it, and 0 does not invert.
  int negaMode;
  bool mono;
  uint32_t tint;  // 0xRRGGBB
  Rgb expected;   // of the background 0x102030
};

void PrintTo(const FilterCase& test, std::ostream* out) { *out << test.name; }

class ScreenFilters : public ::testing::TestWithParam<FilterCase> {};

// The script prints the background with no filter set; the test then changes the display state and
// composes one small rectangle. Pixels outside it have to keep the colour from the print.
TEST_P(ScreenFilters, ApplyInOrder) {
  const FilterCase& test = GetParam();
  SceneRun scene;
  runScene(scene, "bg #102030,1");
  Engine& engine = scene.engine();
  engine.graphics.display.nega_mode = test.negaMode;
  engine.graphics.display.mono_on = test.mono;
  Rgb tint = rgbOf(test.tint);
  // mono_colour is stored blue first, the reverse of Rgb.
  engine.graphics.display.mono_colour = {static_cast<uint8_t>(tint.blue), static_cast<uint8_t>(tint.green),
                                         static_cast<uint8_t>(tint.red)};
  // The last two numbers are the right and bottom edges, not a size, since x = 25 has to lie
  // outside.
  graphics::compose(engine, graphics::ClipRect{10, 10, 20, 20});
  EXPECT_EQ(pixelOf(engine.graphics.scene, 15, 15), test.expected);
  EXPECT_EQ(pixelOf(engine.graphics.scene, 25, 15), kBackground);  // outside the rectangle
}

// The plain average of the channels: (16 + 32 + 48) / 3 = 32 for the background and (239 + 223 +
// 207) / 3 = 223 for its inverse.
constexpr int kGrey = (0x10 + 0x20 + 0x30) / 3;
constexpr int kInvertedGrey = (0xEF + 0xDF + 0xCF) / 3;

// Both mixed cases give 223 in red, because 255 - 32 equals the grey of the inverse, so green and
// blue tell the orders apart. Inverting first leaves them at 0 under a red tint; tinting first
// makes them 0, and the inversion then turns them into 255.
INSTANTIATE_TEST_SUITE_P(
    Modes, ScreenFilters,
    ::testing::Values(FilterCase{"negative", 1, false, 0, Rgb{0xEF, 0xDF, 0xCF}},
                      FilterCase{"monochrome", 0, true, 0xFF8040, Rgb{mul(kGrey, 0xFF), mul(kGrey, 0x80), mul(kGrey, 0x40)}},
                      FilterCase{"red_tinted_negative", 1, true, 0xFF0000, Rgb{kInvertedGrey, 0, 0}},
                      FilterCase{"negative_of_red_tint", 2, true, 0xFF0000, Rgb{255 - kGrey, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the cell-animation tick ----

struct AnimationCase {
  const char* name;
  // Holds the cell count, the wait in milliseconds or a bracketed list with one wait per cell, and
  // the mode: 0 loops, 1 stops at the last cell, 2 goes back and forth, 3 stands still.
  const char* tag;
  std::vector<int> waitsAndCells;  // milliseconds to pass, then the expected cell, in pairs
};

void PrintTo(const AnimationCase& test, std::ostream* out) { *out << test.name; }

class CellAnimation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(CellAnimation, AdvancesWhenTheWaitHasPassed) {
  const AnimationCase& test = GetParam();
  SceneRun scene;
  // Three cells with red 0, 0x40 and 0x80, so the red on screen tells which cell is shown. The
  // integer division x / 10 comes first and picks the cell.
  writeBmp(scene.game, "strip.bmp", 30, 10, [](int x, int) { return static_cast<uint32_t>(x / 10 * 0x400000); });
  runScene(scene, std::string("lsp 2,\"") + test.tag + "strip.bmp\",0,0\nprint 1");
  Engine& engine = scene.engine();
  auto& sprite = engine.graphics.sprites[2].surface;
  for (size_t i = 0; i + 1 < test.waitsAndCells.size(); i += 2) {
    const int before = sprite.cell;
    scene.run.platform->sleep(static_cast<uint32_t>(test.waitsAndCells[i]));
    // What the waits sleep until: the tick changes the cell exactly when it was foretold to.
    const std::optional<uint32_t> due = graphics::nextIdleTickChange(engine);
    // The due time is fetched after the sleep but before the tick, which moves it on. The signed
    // difference stays right when the millisecond counter wraps: 5 - 0xFFFFFFFB is 10, so that
    // moment has passed.
    const bool foretold = due && static_cast<int32_t>(engine.platform.milliseconds() - *due) >= 0;
    graphics::idleTick(engine);
    EXPECT_EQ(sprite.cell, test.waitsAndCells[i + 1]) << "after step " << i / 2;
    EXPECT_EQ(sprite.cell != before, foretold) << "after step " << i / 2;
  }
  // The tick showed the change: the screen holds the current cell.
  EXPECT_EQ(pixelOf(engine.screenSurface, 5, 5).red, sprite.cell * 0x40);
}

// The wait has to be exceeded, not just reached: 100 ms leave cell 0 and one more brings cell 1,
// hence the steps of 101. Time adds up over ticks that change nothing. In the per-cell case cell 1
// holds for 200, so 60 is too little and 60 + 150 = 210 is enough.
INSTANTIATE_TEST_SUITE_P(
    Modes, CellAnimation,
    ::testing::Values(AnimationCase{"loop", ":c/3,100,0;", {101, 1, 101, 2, 101, 0, 50, 0, 51, 1}},
                      AnimationCase{"not_before_the_wait", ":c/3,100,0;", {100, 0, 1, 1}},
                      AnimationCase{"stop_at_last", ":c/3,100,1;", {101, 1, 101, 2, 101, 2, 500, 2}},
                      AnimationCase{"ping_pong", ":c/3,100,2;", {101, 1, 101, 2, 101, 1, 101, 0, 101, 1}},
                      AnimationCase{"per_cell_waits", ":c/3,<50,200,50>,0;", {51, 1, 60, 1, 150, 2, 51, 0}},
                      AnimationCase{"no_animation", ":c/3,100,3;", {1000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// 200 ms are past the wait of 100, so it is the queued click that holds the tick back. A Timer
// message does not count as input: with that in the queue the tick goes on to the next cell
// without further sleep.
TEST(CellAnimationTick, GivesUpWhileInputIsWaiting) {
  SceneRun scene;
  writeSolidBmp(scene.game, "strip.bmp", 30, 10, 0xFFFFFF);
  runScene(scene, "lsp 2,\":c/3,100,0;strip.bmp\",0,0");
  Engine& engine = scene.engine();
  engine.loop.queue.push_back({platform::MessageKind::LeftButtonDown});
  scene.run.platform->sleep(200);
  graphics::idleTick(engine);
  EXPECT_EQ(engine.graphics.sprites[2].surface.cell, 0);
  engine.loop.queue.clear();
  engine.loop.queue.push_back({platform::MessageKind::Timer});
  graphics::idleTick(engine);
  EXPECT_EQ(engine.graphics.sprites[2].surface.cell, 1);
}

// 150 ms lie between one and two waits of 100, so one change fits and the screenshot shows cell 1,
// the blue half. A wait command that did not tick would leave it red.
TEST(CellAnimationTick, TimedWaitsAnimate) {
  GameFolder game;
  writeBmp(game, "strip.bmp", 20, 10, [](int x, int) { return x < 10 ? 0xFF0000u : 0x0000FFu; });
  game.writeScript("0.txt", smallGame("lsp 2,\":c/2,100,0;strip.bmp\",0,0\nprint 1\nwait 150"));
  ScreenshotRun run = runForScreenshot(game);
  ASSERT_EQ(run.result.status, 0) << run.result.standardError;
  EXPECT_EQ(run.image.at(5, 5), kBlue);
}

}  // namespace
}  // namespace torvane::testing
