// Button definitions and the button wait run headlessly: clicks at the buttons' places, the
// keys and events that end the wait with their codes, time-outs on virtual time, hover images
// and the text-link wait.

#include "support/in_process.h"
#include "support/scene_game.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"
#include "platform/headless/input_script.h"
#include "script/executor.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// two.bmp: two 20 × 20 cells, red and blue; hole.bmp: one 20 × 20 cell whose left half is the
// top-left key colour (black) and right half green; sheet.bmp: 60 × 20, yellow.
void writeVoice(GameFolder& game) { game.writeBytes("voice.wav", wavOfMilliseconds(500)); }

// The sound outlasts the 100 ms time-outs of the two voice cases. With btntime2 the wait therefore
// ends at about 500 ms, when the voice does, and with btntime at about 100 ms.
void writePictures(GameFolder& game) {
  // Loaded with ":c;" the picture is a single cell 40 wide; with ":c/2,0,3;" it is split into two
  // cells 20 wide, red as cell 0 and blue as cell 1. Tests tell the cell shown by its colour.
  writeBmp(game, "two.bmp", 40, 20, [](int x, int) { return x < 20 ? 0xFF0000u : 0x0000FFu; });
  // With its left edge at x 100, a click at 105 meets the key colour and one at 115 meets green.
  // The transbtn case relies on both points.
  writeBmp(game, "hole.bmp", 20, 20, [](int x, int) { return x < 10 ? 0x000000u : 0x00FF00u; });
  // One plain colour is enough here, since the tests only ask whether a pixel was painted from the
  // sheet.
  writeSolidBmp(game, "sheet.bmp", 60, 20, 0xFFFF00);
}

// A case gives its name, the lines for the define section, the script body, the expected outcome,
// the input and, where files are needed, the function that writes them. The outcome lists the
// variables that are not 0, or holds the error message. A variable missing from it must therefore
// be 0: after "movemousecursor 5000,-3" only %1=639 is listed, because the y was brought up to 0.
class ButtonWaits : public ::testing::TestWithParam<ScriptCase> {};
// Many bodies set %1 to 7 before the wait. An empty outcome then proves that the wait stored 0,
// where an untouched variable would show as %1=7. Cases that measure time turn an accepted range
// into 1, as in "if %2 >= 500 && %2 <= 515 mov %2,1", so that a few milliseconds of polling do not
// change the expected text.
TEST_P(ButtonWaits, LeaveExpectedOutcome) { expectOutcome(GetParam()); }

// Button 3 covers x 100 … 149, y 100 … 119.
#define SHEET_BUTTON "btndef \"\"\nbtn 3,100,100,50,20,0,0\n"

// Some cases depend on exact numbers. The sheet button starts at x 100 and is 50 wide, so 149 hits
// and 150 misses. A left edge of 2147483640 plus a width of 100 passes the largest 32-bit value.
// The table takes 511 buttons and the 512th is the error. With btnwait a pick empties the table,
// so in a row of btnwait2, btnwait, btnwait the third click gives 0. For btncancel, 1 drops button
// 4 and uncovers 3, and 99 is more than are left, so it empties the table.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ButtonWaits,
    ::testing::Values(
        ScriptCase{"a_click_on_a_button_gives_its_number", "", SHEET_BUTTON "btnwait %1", "%1=3\n",
                   "wait click 149 119\n"},
        ScriptCase{"a_click_beside_the_buttons_gives_0", "", SHEET_BUTTON "mov %1,7\nbtnwait %1", "",
                   "wait click 150 110\n"},
        ScriptCase{"a_right_click_gives_minus_1", "", SHEET_BUTTON "btnwait %1", "%1=-1\n", "wait rclick 1 1\n"},
        ScriptCase{"escape_cancels_as_a_right_click_does", "", SHEET_BUTTON "btnwait %1", "%1=-1\n",
                   "wait key Escape\n"},
        ScriptCase{"the_later_of_two_overlapping_buttons_wins", "",
                   SHEET_BUTTON "btn 4,120,100,50,20,0,0\nbtnwait %1", "%1=4\n", "wait click 125 110\n"},
        ScriptCase{"buttons_up_to_the_mask_number_are_ignored", "",
                   SHEET_BUTTON "btn 5,120,100,50,20,0,0\nmaskbtn 5\nmov %1,7\nbtnwait %1", "", "wait click 125 110\n"},
        ScriptCase{"before_the_first_btndef_buttons_numbered_0_are_ignored", "",
                   "btn 0,100,100,50,20,0,0\nbtn 2,100,100,10,10,0,0\nmov %1,7\nbtnwait %1", "",
                   "wait click 120 115\n"},
        ScriptCase{"btnwait_with_a_pick_empties_the_table_and_btnwait2_keeps_it", "",
                   SHEET_BUTTON "btnwait2 %1\nbtnwait %2\nbtnwait %3", "%1=3\n%2=3\n",
                   "wait click 110 110\nwait click 110 110\nwait click 110 110\n"},
        ScriptCase{"delbtn_takes_every_button_of_its_number_out_of_reach", "",
                   SHEET_BUTTON "btn 3,200,100,50,20,0,0\ndelbtn 3\nbtnwait %1\nbtnwait %2", "",
                   "wait click 110 110\nwait click 210 110\n"},
        ScriptCase{"btncancel_drops_the_last_definitions_and_clamps", "",
                   SHEET_BUTTON "btn 4,100,100,50,20,0,0\nbtncancel 1\nbtnwait2 %1\nbtncancel 99\nbtnwait %2\n"
                   "btn 6,100,100,50,20,0,0\nbtnwait %3",
                   "%1=3\n%3=6\n", "wait click 110 110\nwait click 110 110\nwait click 110 110\n"},
        ScriptCase{"getmouseover_ends_the_wait_when_a_button_in_range_is_pointed_at", "",
                   "btndef \"\"\nbtn 5,10,10,20,20,0,0\nbtn 12,100,100,20,20,0,0\ngetmouseover 10,19\nbtnwait %1",
                   "%1=12\n", "wait move 15 15\nwait move 105 105\n"},
        ScriptCase{"spbtn2_replaces_the_button_of_its_number_in_place", "",
                   "btndef \"\"\nlsp 1,\":c;two.bmp\",100,100\nlsp 2,\":c;two.bmp\",300,300\nspbtn 1,7\n"
                   "btn 8,100,100,40,20,0,0\nspbtn2 2,7\nbtnwait %1\nbtndef \"\"\nspbtn 1,7\nbtn 8,100,100,40,20,0,0\n"
                   "spbtn2 2,7\nbtnwait %2",
                   "%1=8\n%2=7\n", "wait click 105 105\nwait click 305 305\n", writePictures},
        ScriptCase{"a_sprite_button_keeps_the_place_its_sprite_had", "",
                   "btndef \"\"\nlsp 1,\":c;two.bmp\",100,100\nspbtn 1,4\nmsp 1,100,100\nbtnwait %1", "%1=4\n",
                   "wait click 119 119\n", writePictures},
        ScriptCase{"spbtn_on_a_sprite_without_a_name_defines_nothing", "",
                   "btndef \"\"\nspbtn 1,4\nexbtn 1,5,\"C1\"\nbtnwait %1", "", "wait click 0 0\n"},
        ScriptCase{"cellcheckspbtn_needs_several_cells", "",
                   "btndef \"\"\nlsp 1,\":c;two.bmp\",100,100\nlsp 2,\":c/2,0,3;two.bmp\",200,100\n"
                   "cellcheckspbtn 1,4\ncellcheckspbtn 2,5\nbtnwait2 %1\nbtnwait2 %2",
                   "%2=5\n", "wait click 105 105\nwait click 205 105\n", writePictures},
        ScriptCase{"transbtn_lets_a_transparent_pixel_hit_the_button_below", "",
                   SHEET_BUTTON "lsp 1,\":l;hole.bmp\",100,100\nspbtn 1,9\ntransbtn\nbtnwait2 %1\nbtnwait2 %2",
                   "%1=3\n%2=9\n", "wait click 105 105\nwait click 115 105\n", writePictures},
        ScriptCase{"the_time_out_gives_minus_2_and_getbtntimer_its_time", "",
                   SHEET_BUTTON "btntime 3000\nbtnwait %1\ngetbtntimer %2", "%1=-2\n%2=3000\n"},
        ScriptCase{"btntime2_lets_the_voice_on_channel_0_end_first", "",
                   SHEET_BUTTON "dwave 0,\"voice.wav\"\nresettimer\nbtntime2 100\nbtnwait %1\ngettimer %2\n"
                   "if %2 >= 500 && %2 <= 515 mov %2,1",
                   "%1=-2\n%2=1\n", "", writeVoice},
        ScriptCase{"btntime_ends_at_its_time_while_the_voice_goes_on", "",
                   SHEET_BUTTON "dwave 0,\"voice.wav\"\nresettimer\nbtntime 100\nbtnwait %1\ngettimer %2\n"
                   "if %2 >= 100 && %2 <= 115 mov %2,1",
                   "%1=-2\n%2=1\n", "", writeVoice},
        ScriptCase{"the_time_out_gives_minus_5_with_usewheel", "usewheel", SHEET_BUTTON "btntime 3000\nbtnwait %1",
                   "%1=-5\n"},
        ScriptCase{"a_click_before_the_time_out_picks_the_button", "", SHEET_BUTTON "btntime 3000\nbtnwait %1",
                   "%1=3\n", "wait click 110 110\n"},
        ScriptCase{"getbtntimer_after_a_click_gives_the_time_it_took", "",
                   SHEET_BUTTON "btntime 3000\nbtnwait %1\ngetbtntimer %2\nif %2 >= 1200 && %2 <= 1210 mov %2,1",
                   "%1=3\n%2=1\n", "wait move 1 1\n+1200 click 110 110\n"},
        ScriptCase{"btndef_ends_the_time_out", "", SHEET_BUTTON "btntime 30\nbtndef \"\"\nbtnwait %1", "%1=-1\n",
                   "+500 rclick 1 1\n"},
        ScriptCase{"the_wheel_gives_minus_2_and_minus_3_with_usewheel", "usewheel",
                   SHEET_BUTTON "btnwait2 %1\nbtnwait2 %2", "%1=-2\n%2=-3\n", "wait wheel up\nwait wheel down\n"},
        ScriptCase{"leaving_the_button_area_gives_minus_4", "", SHEET_BUTTON "btnarea 90\nbtnwait %1", "%1=-4\n",
                   "wait move 110 110\nwait move 110 80\n"},
        ScriptCase{"down_walks_the_pointer_to_the_first_button_and_return_picks_it", "",
                   SHEET_BUTTON "btn 4,200,100,50,20,0,0\nbtnwait %1", "%1=3\n", "wait key Down\nwait key Return\n"},
        ScriptCase{"up_from_no_button_walks_to_the_last_placed_button", "",
                   SHEET_BUTTON "btn 4,200,100,50,20,0,0\nbtn 5,0,0,50,20,0,0\nbtnwait %1", "%1=4\n",
                   "wait key Up\nwait key Return\n"},
        ScriptCase{"down_from_the_last_button_wraps_to_the_first_placed_one", "",
                   "btndef \"\"\nbtn 5,0,0,50,20,0,0\nbtn 3,100,100,50,20,0,0\nbtn 4,200,100,50,20,0,0\nbtnwait %1",
                   "%1=3\n", "wait move 210 110\nwait key Down\nwait key Return\n"},
        ScriptCase{"keys_the_game_asked_for_give_their_codes", "",
                   SHEET_BUTTON "getenter\ngettab\ngetpage\ngetinsert\ngetzxc\ngetcursor\ngetfunction\n"
                   "btnwait2 %1\nbtnwait2 %2\nbtnwait2 %3\nbtnwait2 %4\nbtnwait2 %5\nbtnwait2 %6\nbtnwait2 %7\n"
                   "btnwait2 %8\nbtnwait2 %9\nbtnwait2 %10",
                   "%1=-19\n%2=-20\n%3=-12\n%4=-13\n%5=-50\n%6=-52\n%7=-40\n%8=-43\n%9=-21\n%10=-32\n",
                   "wait key Return\nwait key Tab\nwait key PageUp\nwait key PageDown\nwait key Insert\nwait key X\n"
                   "wait key Up\nwait key Left\nwait key F1\nwait key F12\n"},
        ScriptCase{"keys_without_their_switch_do_not_end_the_wait", "",
                   SHEET_BUTTON "btnwait %1", "%1=-1\n", "wait key Tab\nwait key PageUp\nwait key Z\nwait rclick 1 1\n"},
        ScriptCase{"escape_and_space_with_useescspc", "useescspc", SHEET_BUTTON "btnwait2 %1\nbtnwait2 %2",
                   "%1=-10\n%2=-11\n", "wait key Escape\nwait key Space\n"},
        ScriptCase{"spclclk_lets_space_click_instead_of_ending_the_wait", "useescspc",
                   SHEET_BUTTON "spclclk\nbtnwait2 %1", "%1=3\n", "wait move 110 110\nwait key Space\n"},
        ScriptCase{"escoutcursor_moves_the_pointer_off_a_lit_button", "useescspc",
                   SHEET_BUTTON "escoutcursor 5,6\nbtnwait2 %1\ngetmousepos %2,%3", "%1=-10\n%2=5\n%3=6\n",
                   "wait move 110 110\nwait key Escape\nwait key Escape\n"},
        ScriptCase{"movemousecursor_moves_the_pointer", "", "movemousecursor 33,44\ngetmousepos %1,%2",
                   "%1=33\n%2=44\n"},
        ScriptCase{"movemousecursor_keeps_the_pointer_in_the_game_area", "",
                   "movemousecursor 5000,-3\ngetmousepos %1,%2", "%1=639\n"},
        ScriptCase{"a_button_far_off_the_screen_wraps_and_is_never_hit", "",
                   "btndef \"\"\nbtn 4,2147483640,100,100,20,0,0\nmov %1,7\nbtnwait %1", "", "wait click 10 110\n"},
        ScriptCase{"isdown_is_0_without_a_held_button", "", "mov %1,5\nisdown %1", ""},
        ScriptCase{"tbtnwait_gives_the_clicked_link", "", "<7あい>う\ntbtnwait %1\ntbtnwait %2", "%1=7\n",
                   "wait click 30 20\nwait click 30 20\n"},
        ScriptCase{"tbtnwait_without_links_gives_0_for_a_click_and_minus_1_for_a_right_click", "",
                   "mov %1,5\ntbtnwait %1\ntbtnwait %2", "%2=-1\n", "wait click 30 20\nwait rclick 30 20\n"},
        ScriptCase{"tbtnwait_walks_its_links_with_the_keys", "", "<7あ>う<8え>\ntbtnwait %1", "%1=8\n",
                   "wait key Up\nwait key Return\n"},
        ScriptCase{"defining_511_buttons_works", "", "btndef \"\"\nfor %1=1 to 511\nbtn %1,0,0,1,1,0,0\nnext\nmov %1,0",
                   ""},
        ScriptCase{"the_512th_button_overflows", "", "btndef \"\"\nfor %1=1 to 512\nbtn %1,0,0,1,1,0,0\nnext",
                   "エラー: ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？"},
        ScriptCase{"a_bad_action_string_is_an_error", "",
                   "btndef \"\"\nlsp 1,\":c;two.bmp\",100,100\nexbtn 1,4,\"C1Q\"\nbtnwait %1",
                   "エラー: 拡張ボタン指定が間違っています：C1Q", "wait move 105 105\n", writePictures},
        ScriptCase{"an_action_sound_without_its_bracket_is_an_error", "",
                   "btndef \"\"\nexbtn_d \"S1,(a.wav\"\nlsp 1,\":c;two.bmp\",100,100\nexbtn 1,4,\"\"\nbtnwait %1",
                   "エラー: 拡張ボタン指定が間違っています：S1,(a.wav", "", writePictures},
        ScriptCase{"a_long_number_in_an_action_string_is_an_error", "",
                   "btndef \"\"\nexbtn_d \"C1234567890123456789\"\nlsp 1,\":c;two.bmp\",100,100\nexbtn 1,4,\"\"\nbtnwait %1",
                   "構文エラー: 数字が長すぎます。:1234567890123456789", "", writePictures},
        ScriptCase{"btnwait_wants_a_numeric_variable", "", "btnwait $1", "構文エラー: btnwaitの第一引数は数字変数です。"},
        ScriptCase{"btnwait2_wants_a_numeric_variable", "", "btnwait2 1", "構文エラー: btnwaitの第一引数は数字変数です。"},
        ScriptCase{"textbtnwait_wants_a_numeric_variable", "", "textbtnwait $1",
                   "構文エラー: textbtnwaitの第一引数は数字変数です。"},
        ScriptCase{"selectbtnwait_wants_a_numeric_variable", "", "selectbtnwait $1",
                   "構文エラー: textbtnwaitの第一引数は数字変数です。"},
        ScriptCase{"tbtnwait_wants_a_numeric_variable", "", "tbtnwait $1", "構文エラー: tbtnwaitの第一引数は数字変数です。"},
        ScriptCase{"getbtntimer_wants_a_numeric_variable", "", "getbtntimer $1",
                   "構文エラー: getbtntimerの第一引数は数字変数です。"},
        ScriptCase{"isdown_wants_a_numeric_variable", "", "isdown $1", "構文エラー: isdownの引数は数字変数です。"},
        ScriptCase{"getmousepos_wants_numeric_variables", "", "getmousepos $1,%2",
                   "構文エラー: getmouseposの第一引数は数字変数です。"},
        ScriptCase{"getmousepos_wants_a_numeric_second_variable", "", "getmousepos %1,$2",
                   "構文エラー: getmouseposの第ニ引数は数字変数です。"},
        ScriptCase{"spbtn2_past_the_last_sprite_is_an_error", "", "btndef \"\"\nspbtn2 1000,1",
                   "エラー: スプライト番号1000は範囲外です。"}),
    CaseName{});

// Runs one action string holding every kind of action and then reads the sprites and the sound
// channel from the engine. C1 hides sprite 1, P2,3 shows sprite 2 with cell 3, M4,10,20 moves
// sprite 4, and S7,(hit.wav) plays on channel 7. The small letters in "c3 p3" and the blank
// between them check that case and spacing do not matter.
TEST(ButtonActions, AnActionStringHidesShowsMovesAndSounds) {
  GameFolder game;
  writePictures(game);
  game.writeBytes("hit.wav", wavOfMilliseconds(20));
  game.writeScript("0.txt", gameScript("lsp 1,\":c;two.bmp\",0,0\nlsp 2,\":c/2,0,3;two.bmp\",0,0\nlsph 3,\":c;two.bmp\",0,0\n"
                                       "lsp 4,\":c;two.bmp\",0,0\nbtndef \"\"\n"
                                       "exbtn 1,5,\"C1P2,3M4,10,20S7,(hit.wav)c3 p3\"\nbtnwait %1"));
  // The move lights the button and so runs the actions; the click then ends the wait. Both use the
  // same point, inside sprite 1 at 0, 0.
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript("wait move 5 5\nwait click 5 5\n"),
                                            platform::TimeLimit()));
  // Must come before the engine is used, as a run that ended in an error has no result worth
  // reading.
  ASSERT_FALSE(run.error);
  Engine& engine = *run.engine;
  // The button is still picked although its own action has hidden its sprite: the hit area belongs
  // to the button and not to what is on screen.
  EXPECT_EQ(engine.variables.getNum(1), 5);
  EXPECT_EQ(engine.graphics.sprites[1].visible, 0) << "shown lit, then hidden by C1";
  // The image has two cells, numbered 0 and 1, so the requested 3 becomes 1.
  EXPECT_EQ(engine.graphics.sprites[2].surface.cell, 1) << "cell 3 is kept to the cells the image has";
  EXPECT_EQ(engine.graphics.sprites[4].x, 10);
  EXPECT_EQ(engine.graphics.sprites[4].y, 20);
  EXPECT_EQ(engine.graphics.sprites[3].visible, 1) << "hidden, then shown by p3";
  // "p3" names no cell, and the first one is taken.
  EXPECT_EQ(engine.graphics.sprites[3].surface.cell, 0);
  // Exactly one start: the click on the button that is already lit does not play the sound again.
  EXPECT_EQ(channelView(engine, 7).starts, 1) << "S7,(hit.wav)";
}

// Plays the same script three times with the pointer in different places. The input holds no
// click, so nothing answers btnwait and the picture shows the state in which the pointer left the
// buttons.
TEST(ButtonHighlight, SpriteAndSheetButtonsShowTheirHoverImages) {
  GameFolder game;
  writePictures(game);
  // Button 1 is a sprite with two cells and changes to its second cell; button 2 is an area of 40
  // × 20 that takes its hover image from the sheet given to btndef. The print puts the sprite on
  // screen before the wait begins.
  game.writeScript("0.txt", gameScript("btndef \"sheet.bmp\"\nlsp 1,\":c/2,0,3;two.bmp\",100,100\nspbtn 1,1\n"
                                       "btn 2,300,100,40,20,0,0\nprint 1\nbtnwait %1"));
  // The point 1, 1 lies on neither button, so this run gives the look at rest that the other two
  // are compared with.
  ScreenshotRun idle = runForScreenshot(game, {.input = "wait move 1 1\n"});
  EXPECT_EQ(idle.image.at(110, 110), rgbOf(0xFF0000));
  // A sheet button has no picture of its own at rest, so the black background shows.
  EXPECT_EQ(idle.image.at(310, 110), rgbOf(0x000000));
  ScreenshotRun sprite = runForScreenshot(game, {.input = "wait move 110 110\n"});
  EXPECT_EQ(sprite.image.at(110, 110), rgbOf(0x0000FF)) << "the second cell";
  ScreenshotRun sheet = runForScreenshot(game, {.input = "wait move 310 110\n"});
  EXPECT_EQ(sheet.image.at(310, 110), rgbOf(0xFFFF00));
  EXPECT_EQ(sheet.image.at(110, 110), rgbOf(0xFF0000)) << "the sprite is back to its first cell";
}

// The hover image is cut to what the sheet can supply, and the rest of the button keeps the
// background.
TEST(ButtonHighlight, ASheetSmallerThanTheButtonIsClipped) {
  GameFolder game;
  writePictures(game);
  // The button is 100 × 60 at 300, 100 and reads the sheet from 40, 10. Of the 60 × 20 sheet that
  // leaves 60 - 40 = 20 columns and 20 - 10 = 10 rows, so the painted part is x 300 … 319 and y
  // 100 … 109. The four points checked below lie just inside and just outside these edges.
  game.writeScript("0.txt", gameScript("btndef \"sheet.bmp\"\nbtn 2,300,100,100,60,40,10\nbtnwait %1"));
  ScreenshotRun sheet = runForScreenshot(game, {.input = "wait move 310 110\n"});
  // The status is checked as well, so that a run stopped by the clipped copy could not pass on its
  // pixels alone.
  EXPECT_EQ(sheet.result.status, 4);
  EXPECT_EQ(sheet.image.at(300, 100), rgbOf(0xFFFF00));
  EXPECT_EQ(sheet.image.at(319, 109), rgbOf(0xFFFF00));
  EXPECT_EQ(sheet.image.at(320, 100), rgbOf(0x000000)) << "past the sheet's right edge";
  EXPECT_EQ(sheet.image.at(300, 110), rgbOf(0x000000)) << "past the sheet's bottom";
}

TEST(LinkWait, ThePointedLinkIsUnderlinedInTheLinkColour) {
  GameFolder game;
  // Pure green as the link colour cannot be mistaken for the text or the background at the points
  // checked.
  game.writeScript("0.txt", gameScript("<7あい>\ntbtnwait %1", "linkcolor 0,255,0"));
  ScreenshotRun lit = runForScreenshot(game, {.input = "wait move 30 20\n"});
  // The link starts at x 21 and ends two cells on; its row is 28 high from y 16.
  EXPECT_EQ(lit.image.at(21, 16 + 28 - 2), rgbOf(0x00FF00));
  // The underline lies on y 16 + 28 - 2 = 42. Two cells of 26 end at x 72, but the line stops one
  // pixel sooner: 71 is green and 72 is not.
  EXPECT_EQ(lit.image.at(21 + 52 - 2, 16 + 28 - 2), rgbOf(0x00FF00));
  EXPECT_NE(lit.image.at(21 + 52 - 1, 16 + 28 - 2), rgbOf(0x00FF00));
  // Points at the link first and then leaves it, which shows that the underline is taken away
  // again and not merely never drawn.
  ScreenshotRun away = runForScreenshot(game, {.input = "wait move 30 20\nwait move 300 300\n"});
  EXPECT_NE(away.image.at(21, 16 + 28 - 2), rgbOf(0x00FF00));
}

// Skip mode is set on the engine directly, so the game is prepared and started in separate steps
// instead of through runInProcess.
TEST(TextButtonWait, SkipModeEndsItAtOnce) {
  GameFolder game;
  // The 9 in %1 would remain if the wait ended without storing a result, so the 0 expected at the
  // end has to come from textbtnwait.
  game.writeScript("0.txt", gameScript("btndef \"\"\nbtn 3,100,100,50,20,0,0\nmov %1,9\ntextbtnwait %1"));
  InProcessRun run = prepareInProcess(game);
  ASSERT_FALSE(run.error);
  script::resetGame(*run.engine);
  // Set after the reset and before the executor starts, so that nothing the reset writes can undo
  // it and the wait sees it from the beginning.
  run.engine->script.skipMode = true;
  // The executor leaves by throwing when the script ends, so the exception is the normal way out
  // here. No input was given that could have ended the wait instead.
  EXPECT_THROW(script::runExecutor(*run.engine, script::Phase::Game), base::ProgramExit);
  EXPECT_EQ(run.engine->variables.getNum(1), 0);
}

// Auto mode is on when the wait starts; a click ends auto mode instead of picking.
struct AutoModeRun {
  InProcessRun run;
  // The body is appended after the definition of button 3 and after %1 is set to 9, so each test
  // only writes the wait itself. The game has already run to its end when the constructor returns,
  // and the tests read the variables from `run`.
  explicit AutoModeRun(const std::string& body, const std::string& input) {
    game.writeScript("0.txt", gameScript("btndef \"\"\nbtn 3,100,100,50,20,0,0\nmov %1,9\n" + body));
    run = prepareInProcess(game, std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input),
                                                                              platform::TimeLimit()));
    // An ASSERT would not compile here, because it returns from the function and a constructor
    // cannot return a value.
    EXPECT_FALSE(run.error);
    script::resetGame(*run.engine);
    // As in the skip mode test, the flag has to follow the reset and come before the executor.
    run.engine->script.autoMode = true;
    // Reaching the end of the script arrives as ProgramExit and is swallowed, so that the engine
    // can be examined afterwards. Any other exception goes on to the test and fails it.
    try {
      script::runExecutor(*run.engine, script::Phase::Game);
    } catch (const base::ProgramExit&) {
    }
  }
  GameFolder game;
};

// Compares the same wait with and without getskipoff. With it, the click that ends auto mode also
// ends the wait, with the code -61.
TEST(ButtonWaitModes, GetskipoffReportsAutoModeEndedByAClick) {
  AutoModeRun ended("getskipoff\nbtnwait %1", "wait click 110 110\n");
  EXPECT_EQ(ended.run.engine->variables.getNum(1), -61);
  // Without getskipoff the first click is used up by leaving auto mode, so a second one at the
  // same place is needed to pick button 3.
  AutoModeRun plain("btnwait %1", "wait click 110 110\nwait click 110 110\n");
  EXPECT_EQ(plain.run.engine->variables.getNum(1), 3) << "the first click only ended auto mode";
}

TEST(ButtonWaitModes, AutoModeEndsATextButtonWaitAfterItsTime) {
  // There is no input, so only the auto mode time can end the wait. The timer is reset directly
  // before it, which makes %2 the length of the wait alone.
  AutoModeRun text("automode_time 500\nresettimer\ntextbtnwait %1\ngettimer %2", "");
  EXPECT_EQ(text.run.engine->variables.getNum(1), 0);
  EXPECT_GE(text.run.engine->variables.getNum(2), 500);
  // Virtual time may run a little past the 500 ms, so the test allows less than 100 ms more and
  // does not ask for an exact value.
  EXPECT_LT(text.run.engine->variables.getNum(2), 600);
}

}  // namespace
}  // namespace torvane::testing
