// The text window's commands as a script sees them: what setting up, erasing and showing the
// window leave behind, the switches that change how scene changes treat it, and which of its
// fields the start-of-game reset restores.

#include "script/executor.h"
#include "support/in_process.h"
#include "support/scene_game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace torvane::testing {
namespace {

// A grey window at 0, 0 … 300, 200 with cells of 26 pixels, instant text.
constexpr const char* kWindow = "setwindow 20,20,10,4,26,26,0,2,0,0,0,#808080,0,0,300,200\n";

// One script and a check of the engine it leaves behind. The definition lines are kept apart from
// the body because commands such as windowchip, windowback and humanz are given there, before the
// game starts.
struct WindowCase {
  const char* name;
  const char* define;
  std::string body;  // after kWindow
  // Called after the script has ended, so it sees the final state and not the steps on the way.
  // The engine is const: a check can read but not repair.
  std::function<void(const Engine&)> check;
  const char* input = "";
};

void PrintTo(const WindowCase& test, std::ostream* out) { *out << test.name; }

class WindowCommands : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowCommands, LeaveTheWindowAsTheySay) {
  const WindowCase& test = GetParam();
  GameFolder game;
  // The checks rely on these sizes and colours: 40 pixels make two cells of 20, and pure green and
  // red show at once whether a pixel was tinted, covered or left alone.
  writeSolidBmp(game, "small.bmp", 40, 30, 0x00FF00);
  writeSolidBmp(game, "man.bmp", 20, 50, 0xFF0000);
  game.writeScript("0.txt", gameScript(std::string(kWindow) + test.body, test.define));
  auto platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(test.input),
                                                               platform::TimeLimit(600000));
  InProcessRun run = runInProcess(game, std::move(platform));
  // Both assertions stop the test before check() could read a half-run engine. The message is
  // CP932 and is converted so that a failure prints readably.
  ASSERT_FALSE(run.error) << base::sjisToUtf8(run.error->message);
  ASSERT_EQ(run.status, base::ExitStatus::Normal);
  test.check(*run.engine);
}

Rgb screenPixel(const Engine& engine, int x, int y) {
  // The surface holds blue, green, red, and Rgb wants the reverse, so the bytes are swapped on the
  // next line.
  const uint8_t* pixel = engine.screenSurface.rowFromTop(y) + 3 * x;
  return {pixel[2], pixel[1], pixel[0]};
}

bool windowShown(const Engine& engine) { return engine.text.shown && engine.graphics.display.layerVisible; }
// Not the opposite of windowShown(): both flags must be off here and both on there. If the text
// state and the display layer disagree, both functions return false and the check fails.
bool windowGone(const Engine& engine) { return !engine.text.shown && !engine.graphics.display.layerVisible; }

// Pixel cases use a grey of 0x80 = 128: green 255 seen through the window becomes 128, while a
// sprite drawn over the window keeps 255. Sprite 5 lies at (50, 50) and is 40 × 30, so (60, 60) is
// inside it. The character is 50 high and stands on 480, so it covers rows 430 to 479 and (320,
// 470) hits it. Where a case turns erasing off before a command, the check also tells whether that
// command respects the switch or overrides it.
INSTANTIATE_TEST_SUITE_P(
    Text, WindowCommands,
    ::testing::Values(
        WindowCase{"text_shows_the_window", "", "あ", [](const Engine& engine) { EXPECT_TRUE(windowShown(engine)); }},
        WindowCase{"setwindow_erases_a_shown_window_even_with_erasing_off", "",
                   std::string("あ\nerasetextwindow 0\n") + kWindow,
                   [](const Engine& engine) {
                     EXPECT_TRUE(windowGone(engine));
                     EXPECT_EQ(engine.text.eraseMode, 0) << "the forced erase mode is restored";
                   }},
        WindowCase{"setwindow_discards_the_log", "", std::string("あ\\\nい\n") + kWindow,
                   [](const Engine& engine) {
                     EXPECT_EQ(engine.log.pageCount(), 0);
                     // The script finishes one page and begins another with い, so both the stored
                     // pages and the open text must be gone.
                     EXPECT_EQ(engine.log.current, "");
                   },
                   "wait click 1 1\n"},
        WindowCase{"setwindow3_keeps_the_log", "",
                   "あ\\\nい\nsetwindow3 20,20,10,4,26,26,0,2,0,0,0,#808080,0,0,300,200",
                   [](const Engine& engine) { EXPECT_EQ(engine.log.pageCount(), 1); }, "wait click 1 1\n"},
        // The rectangle of an image window is one cell of the image wide.
        WindowCase{"image_window_is_one_cell_of_the_image", "",
                   "setwindow 20,20,10,4,26,26,0,2,0,0,0,\":c/2,100,0;small.bmp\",10,20",
                   [](const Engine& engine) {
                     EXPECT_EQ(engine.text.windowColour, -1);
                     EXPECT_EQ(engine.text.windowLeft, 10);
                     EXPECT_EQ(engine.text.windowTop, 20);
                     // The rectangle includes its last pixel: 10 + 20 − 1 = 29 across and 20 + 30
                     // − 1 = 49 down, where 20 is half of the image's 40.
                     EXPECT_EQ(engine.text.windowRight, 10 + 20 - 1);
                     EXPECT_EQ(engine.text.windowBottom, 20 + 30 - 1);
                   }},
        WindowCase{"setwindow2_keeps_the_rectangle_for_a_smaller_image", "", "setwindow2 \"small.bmp\"",
                   [](const Engine& engine) {
                     EXPECT_EQ(engine.text.windowColour, -1);
                     EXPECT_EQ(engine.text.windowImage.width, 40);
                     EXPECT_EQ(engine.text.windowRight, 300);
                     EXPECT_EQ(engine.text.windowBottom, 200);
                     // No text was written in this script, so it is setwindow2 itself that shows
                     // the window.
                     EXPECT_TRUE(windowShown(engine));
                   }},
        WindowCase{"setwindow2_takes_a_colour", "", "setwindow2 #102030",
                   [](const Engine& engine) {
                     EXPECT_EQ(engine.text.windowColour, 0x102030);
                     EXPECT_FALSE(engine.text.windowImage.hasImage());
                   }},
        WindowCase{"textmode_0_erases_the_shown_window", "", "あ\ntextmode 0",
                   [](const Engine& engine) {
                     EXPECT_TRUE(windowGone(engine));
                     EXPECT_EQ(engine.text.textMode, 0);
                   }},
        WindowCase{"textmode_leaves_the_window_while_erasing_is_off", "", "erasetextwindow 0\nあ\ntextmode 0",
                   [](const Engine& engine) { EXPECT_TRUE(windowShown(engine)); }},
        WindowCase{"textoff_erases_even_with_erasing_off", "", "erasetextwindow 0\nあ\ntextoff",
                   [](const Engine& engine) {
                     EXPECT_TRUE(windowGone(engine));
                     EXPECT_EQ(engine.text.eraseMode, 0);
                   }},
        WindowCase{"a_scene_change_erases_the_window", "", "あ\nbg #000000,1",
                   [](const Engine& engine) { EXPECT_TRUE(windowGone(engine)); }},
        WindowCase{"erasing_off_keeps_it_for_a_scene_change", "", "erasetextwindow 0\nあ\nbg #000000,1",
                   [](const Engine& engine) { EXPECT_TRUE(windowShown(engine)); }},
        // 2: erasing on, but not for the standing characters.
        WindowCase{"erase_mode_2_keeps_it_for_characters", "", "erasetextwindow 2\nあ\nld c,\"man.bmp\",1",
                   [](const Engine& engine) {
                     EXPECT_TRUE(windowShown(engine));
                     // Mode 2 is not stored as 2: it becomes plain erasing, 1, plus the separate
                     // keepForCharacters flag. Code that compares eraseMode with 2 would find
                     // nothing.
                     EXPECT_EQ(engine.text.eraseMode, 1);
                     EXPECT_TRUE(engine.text.keepForCharacters);
                   }},
        WindowCase{"erase_mode_2_still_erases_for_a_background", "", "erasetextwindow 2\nあ\nbg #000000,1",
                   [](const Engine& engine) { EXPECT_TRUE(windowGone(engine)); }},
        WindowCase{"erase_mode_1_clears_the_character_exception", "",
                   "erasetextwindow 2\nerasetextwindow 1\nあ\nld c,\"man.bmp\",1",
                   [](const Engine& engine) {
                     EXPECT_TRUE(windowGone(engine));
                     EXPECT_FALSE(engine.text.keepForCharacters);
                   }},
        WindowCase{"window_chips_go_with_the_window", "windowchip 5", "lsp 5,\"small.bmp\",0,0\nあ\ntextoff",
                   [](const Engine& engine) { EXPECT_EQ(engine.graphics.sprites[5].visible, 0); }},
        WindowCase{"window_chips_come_back_with_it", "windowchip 5",
                   "lsp 5,\"small.bmp\",0,0\nあ\ntextoff\nvsp 5,0\ntexton",
                   [](const Engine& engine) {
                     // The script hides the sprite with vsp after textoff, so the 1 found here
                     // comes from texton and is not left over from lsp.
                     EXPECT_EQ(engine.graphics.sprites[5].visible, 1);
                     EXPECT_TRUE(windowShown(engine));
                   }},
        // A sprite at (50, 50) inside the grey window, green in its image.
        WindowCase{"the_window_tints_the_sprites_under_it", "", "lsp 5,\":c;small.bmp\",50,50\nあ",
                   [](const Engine& engine) { EXPECT_EQ(screenPixel(engine, 60, 60), (Rgb{0, 128, 0})); }},
        WindowCase{"windowback_puts_the_lower_sprites_over_it", "windowback", "lsp 5,\":c;small.bmp\",50,50\nあ",
                   [](const Engine& engine) { EXPECT_EQ(screenPixel(engine, 60, 60), (Rgb{0, 255, 0})); }},
        WindowCase{"windowback_leaves_the_upper_sprites_under_it", "windowback\nhumanz 10",
                   "lsp 50,\":c;small.bmp\",50,50\nあ",
                   [](const Engine& engine) { EXPECT_EQ(screenPixel(engine, 60, 60), (Rgb{0, 128, 0})); }},
        // The red character stands at the centre of the screen (x 310 … 329), bottom at 480.
        WindowCase{"allsphide_hides_the_characters_too", "", "ld c,\":c;man.bmp\",1\nallsphide\nprint 1",
                   [](const Engine& engine) { EXPECT_EQ(screenPixel(engine, 320, 470), (Rgb{0, 0, 0})); }},
        WindowCase{"noteraseman_keeps_the_characters", "noteraseman", "ld c,\":c;man.bmp\",1\nallsphide\nprint 1",
                   [](const Engine& engine) { EXPECT_EQ(screenPixel(engine, 320, 470), (Rgb{255, 0, 0})); }},
        WindowCase{"locate_moves_the_cursor_only", "", "locate 3,2",
                   [](const Engine& engine) {
                     EXPECT_EQ(engine.text.column, 3);
                     EXPECT_EQ(engine.text.line, 2);
                     // Moving the cursor does not show the window; no text has been written yet.
                     EXPECT_TRUE(windowGone(engine));
                   }},
        WindowCase{"underline_stands_characters_on_its_line", "underline 400", "ld c,\"man.bmp\",1",
                   [](const Engine& engine) {
                     const graphics::CharacterSlot& character = engine.graphics.characters[graphics::kCharacterCentre];
                     // The image is 50 high, so its top must be at 350 for the feet to stand on
                     // 400.
                     EXPECT_EQ(character.y + character.surface.height, 400);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The start-of-game reset restores the geometry, background, switches, cursor and colour;
// the settings that say how the game treats its window last.
TEST(TextWindowReset, RestoresThePageAndKeepsTheGamesSettings) {
  GameFolder game;
  // Gives the fields checked below values that differ from the defaults, so that a field the reset
  // missed would be noticed. The second argument holds the definition lines.
  game.writeScript("0.txt", gameScript(std::string("setwindow 50,60,5,3,20,22,2,4,7,0,0,#102030,5,5,400,300\n") +
                                       "textmode 2\nerasetextwindow 2\ntexthide\nindent 3\ntateyoko 1\n"
                                       "setfont \"ＭＳ 明朝\"\nsetcolor 3,#010203\nrubyon 10,12\n#ff0000<1あ/",
                                       "shadedistance 2,3\nlinepage2 1\nwindowback\nwindowchip 7\nzenkakko\n"
                                       "clickstr \"。\",1\nlinkcolor 1,2,3"));
  InProcessRun run = runInProcess(game);
  ASSERT_FALSE(run.error) << base::sjisToUtf8(run.error->message);
  Engine& engine = *run.engine;
  // Called directly on the engine of the finished run, so the checks see what the reset does and
  // nothing a script does afterwards.
  script::resetGame(engine);
  const text::TextState& text = engine.text;
  // A freshly constructed state is the reference, so these comparisons follow the defaults if they
  // change. The fields checked against plain numbers further down do not.
  const text::TextState start;
  EXPECT_EQ(text.textLeft, start.textLeft);
  EXPECT_EQ(text.charsPerLine, start.charsPerLine);
  EXPECT_EQ(text.pitchY, start.pitchY);
  EXPECT_EQ(text.textSpeed, start.textSpeed);
  EXPECT_EQ(text.bold, start.bold);
  EXPECT_EQ(text.shadow, start.shadow);
  EXPECT_EQ(text.windowColour, start.windowColour);
  EXPECT_EQ(text.windowRight, 640);
  EXPECT_EQ(text.windowBottom, 480);
  EXPECT_FALSE(text.shown);
  EXPECT_FALSE(engine.graphics.display.layerVisible);
  EXPECT_EQ(text.textMode, 1);
  // The same erasetextwindow 2 set this and keepForCharacters, yet the reset treats them
  // differently: erasing goes back to 1, while the exception for characters survives.
  EXPECT_EQ(text.eraseMode, 1);
  EXPECT_FALSE(text.textHidden);
  EXPECT_EQ(text.column, 0);
  EXPECT_EQ(text.line, 0);
  EXPECT_EQ(text.indent, 0);
  EXPECT_EQ(text.faceName, base::sjis("ＭＳ 明朝")) << "the default face, as setfont left it";
  // The script's last colour was #ff0000 with green at 0, so 255 shows that the colour was reset.
  EXPECT_EQ(text.colour.green, 255);
  EXPECT_TRUE(text.links.empty());
  // The script's text opens a link with <1 and has no closing >. Were the link left open, text
  // after the reset could be added to it.
  EXPECT_FALSE(text.openLink);
  // Kept across the reset.
  EXPECT_TRUE(text.keepForCharacters);
  EXPECT_EQ(text.verticalSetting, 1);
  EXPECT_TRUE(text.shadowOffsetSet);
  EXPECT_EQ(text.shadowDY, 3);
  // linepage2 1 sets two fields, the mode here and the margin of 1 line below; both have to
  // survive together.
  EXPECT_EQ(text.linePageMode, text::kLinePageNearEnd);
  EXPECT_EQ(text.pageMarginLines, 1);
  EXPECT_TRUE(engine.graphics.display.windowBack);
  EXPECT_EQ(text.windowChips, std::vector<int>{7});
  EXPECT_TRUE(text.nameBrackets);
  EXPECT_EQ(text.clickStr, base::sjis("。"));
  EXPECT_EQ(text.colourTable[3], 0x010203);
  EXPECT_EQ(text.linkColour.blue, 3);
  // rubyon stands in the script body, as do tateyoko and setcolor, and is kept all the same. What
  // survives depends on the field, not on whether it was set in the definition lines or later.
  EXPECT_TRUE(text.rubyOn);
}

}  // namespace
}  // namespace torvane::testing
