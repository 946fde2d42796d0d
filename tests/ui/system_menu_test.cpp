// The right-click handler, the system menu, the yes/no question and the slot screen, run
// headlessly with clicks at their computed places and with the keyboard alone.
//
// The menu font is 26 × 26 on a 26 × 28 pitch over a 640 × 480 screen: a menu of three
// two-character entries spans x 294 … 345 with rows at y 212, 240 and 268; "はい" covers x
// 216 … 293 and "いいえ" x 372 … 449, both from y 268 over 28 pixels. A menu of one entry has its
// row at y 240. The slot screen's nine labels of 34 bytes span x 99 … 541, slot n (from 0) from
// y 156 + 28 n.

#include "base/cp932.h"
#include "support/in_process.h"
#include "support/scene_game.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"
#include "platform/headless/input_script.h"
#include "ui/slot_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace torvane::testing {
namespace {

class SystemMenu : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(SystemMenu, LeavesExpectedOutcome) { expectOutcome(GetParam()); }

// Three entries of two characters each, which is what the ON_…_OF_THREE places are worked out for:
// another entry or a longer text would move the rows or their edges. `end` stands last, where one
// Up from no highlight reaches it.
constexpr const char* kMenu = "rmenu \"ログ\",lookback,\"リセ\",reset,\"終了\",end";
// %1 is set before the click wait and %2 after it: a case that ends from the menu expects %1
// alone, one that comes back to the page and clicks on expects both.
constexpr const char* kPage = "mov %1,1\nあ@\nmov %2,1";

// Places on those screens, as "X Y" of an input line; "1 1" is a corner with nothing on it.
#define ON_FIRST_OF_THREE "300 215"
#define ON_SECOND_OF_THREE "300 243"
// On the yes/no question this place lies between the answers, right of "はい" (to x 293) and left of
// "いいえ" (from x 372), though at their height.
#define ON_THIRD_OF_THREE "300 271"
#define ON_THE_ONLY_ENTRY "300 245"
#define ON_YES "220 270"
#define ON_NO "380 270"
// Slot 1, whose row covers y 156 … 183; slot 2 follows at y 184 … 211. Both hold for the default
// nine slots, since the number of slots moves the top row.
#define ON_FIRST_SLOT "110 160"
#define ON_SECOND_SLOT "110 188"

// With the keyboard, Escape opens the menu, Up lights its last entry `end`, Return opens the
// question, and Left or two Rights reach yes. %200 outlives a reset: the first pass makes it 1,
// the pass after the reset makes it 2 and ends, so 2 stands for exactly one reset. After a default
// right click two clicks are needed, one to bring the window back and one to go on. A no returns
// to the screen that asked, so those cases still have to close the menu or the slot screen.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SystemMenu,
    ::testing::Values(
        ScriptCase{"end_from_the_menu_asks_and_yes_ends", kMenu, kPage, "%1=1\n",
                   "wait rclick 1 1\nwait click " ON_THIRD_OF_THREE "\nwait click " ON_YES "\n"},
        ScriptCase{"no_to_end_goes_back_to_the_menu", kMenu, kPage, "%1=1\n%2=1\n",
                   "wait rclick 1 1\nwait click " ON_THIRD_OF_THREE "\nwait click " ON_NO
                   "\nwait rclick 1 1\nwait click 1 1\n"},
        ScriptCase{"reset_from_the_menu_starts_the_game_again", kMenu, "add %200,1\nif %200 == 2 end\nあ@\n",
                   "%200=2\n", "wait rclick 1 1\nwait click " ON_SECOND_OF_THREE "\nwait click " ON_YES "\n"},
        ScriptCase{"the_menu_and_the_question_work_with_the_keyboard_alone", kMenu, kPage, "%1=1\n",
                   "wait key Escape\nwait key Up\nwait key Return\nwait key Left\nwait key Return\n"},
        ScriptCase{"right_or_left_twice_comes_back_to_yes", kMenu, kPage, "%1=1\n",
                   "wait key Escape\nwait key Up\nwait key Return\nwait key Right\n+200 key Right\n+200 key Return\n"},
        ScriptCase{"cancelling_the_menu_goes_back_to_the_click_wait", kMenu, kPage, "%1=1\n%2=1\n",
                   "wait rclick 1 1\nwait key Escape\nwait click 1 1\n"},
        ScriptCase{"the_default_right_click_erases_the_window_until_a_click", "", kPage, "%1=1\n%2=1\n",
                   "wait rclick 1 1\nwait click 1 1\nwait click 1 1\n"},
        ScriptCase{"roff_ignores_right_clicks_and_systemcall_still_works", "roff",
                   "add %200,1\nif %200 == 2 end\nあ@\nsystemcall reset\n", "%200=2\n",
                   "wait rclick 1 1\nwait click 1 1\nwait click " ON_YES "\n"},
        ScriptCase{"rmode_0_ignores_right_clicks", kMenu, "rmode 0\nあ@\nmov %2,1", "%2=1\n",
                   "wait rclick 1 1\nwait click 1 1\n"},
        ScriptCase{"a_choice_in_the_text_window_reaches_the_menu", kMenu,
                   "select \"あ\",*a\nend\n*a\nmov %1,1", "%1=1\n",
                   "wait rclick 1 1\nwait rclick 1 1\nwait click 30 20\n"},  // on the first choice's line
        ScriptCase{"with_rgosub_a_systemcall_with_an_action_does_nothing", "rgosub *menu",
                   "systemcall reset\nmov %1,1\nend\n*menu\nmov %2,1\nreturn", "%1=1\n"},
        ScriptCase{"cancelling_the_slot_screen_closes_it", "", "systemcall save\nmov %1,1", "%1=1\n",
                   "wait rclick 1 1\n"},
        ScriptCase{"no_to_saving_shows_the_slot_screen_again", "", "systemcall save\nmov %1,1", "%1=1\n",
                   "wait click " ON_FIRST_SLOT "\nwait click " ON_NO "\nwait key Escape\n"},
        ScriptCase{"yes_to_saving_leaves_the_slot_screen", "", "systemcall save\nmov %1,1", "%1=1\n",
                   "wait key Down\nwait key Return\nwait key Left\nwait key Return\n"},
        ScriptCase{"the_lookback_entry_shows_the_log_and_the_wait_goes_on", "rmenu \"ログ\",lookback",
                   "あ\\\nい@\nmov %2,1", "%2=1\n",
                   "wait click 1 1\nwait rclick 1 1\nwait click " ON_THE_ONLY_ENTRY
                   "\nwait rclick 1 1\nwait click 1 1\n"},
        ScriptCase{"the_second_lookback_entry_clears_the_page_and_the_wait_goes_on", "rmenu \"ログ\",lookback2",
                   "あ@\nmov %2,1", "%2=1\n", "wait rclick 1 1\nwait click " ON_THE_ONLY_ENTRY "\nwait click 1 1\n"},
        ScriptCase{"systemcall_wants_a_known_name", "", "systemcall jump",
                   "エラー: systemcall命令へのパラメータが間違っています。"},
        ScriptCase{"rmenu_wants_a_known_name", "rmenu \"あ\",jump", "mov %1,1",
                   "エラー: rmenu命令へのパラメータが間違っています。"},
        ScriptCase{"menuselectcolor_wants_colours", "menuselectcolor #ffffff,#aaaaaa,555599", "mov %1,1",
                   "エラー: menuselectcolorのパラメータが違います。"},
        ScriptCase{"savenumber_past_twenty_is_an_error", "savenumber 21", "mov %1,1",
                   "エラー: savenumberのセーブ数は1から20までです。"}),
    CaseName{});

// "■" fills its cell's middle, so the pixel there has the text's colour exactly.
TEST(MenuScreen, TheMenuLightsTheEntryUnderThePointerOverTheTintedScene) {
  GameFolder game;
  // The three colours are those of the entry under the pointer, of the others and, on the slot
  // screen, of empty slots.
  game.writeScript("0.txt", gameScript("bg #ffffff,1\nあ@", "rmenu \"■\",end\nmenuselectcolor #ff0000,#00ff00,#0000ff"));
  // One entry of two bytes: x 307 … 332 from y 240.
  ScreenshotRun off = runForScreenshot(game, {.input = "wait rclick 1 1\n"});
  EXPECT_EQ(off.result.status, 4);
  EXPECT_EQ(off.image.at(320, 253), rgbOf(0x00FF00));
  // On white the tint shows unchanged, 255 × 0x99 / 255 = 0x99, and 10, 470 is far from the menu's
  // only row.
  EXPECT_EQ(off.image.at(10, 470), rgbOf(0x999999)) << "white multiplied by the menu tint";
  // An entry of one character starts at x 307, so the x 300 of ON_THE_ONLY_ENTRY would miss it.
  ScreenshotRun lit = runForScreenshot(game, {.input = "wait rclick 1 1\nwait move 310 245\n"});
  EXPECT_EQ(lit.image.at(320, 253), rgbOf(0xFF0000));
}

TEST(MenuScreen, ThePageTextIsBackAfterTheMenuCloses) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("■@", "rmenu \"ログ\",lookback"));
  // The page without a menu is the yardstick: it shows that the pixel is white to begin with.
  ScreenshotRun before = runForScreenshot(game, {.input = "wait move 1 1\n"});
  ScreenshotRun after = runForScreenshot(game, {.input = "wait rclick 1 1\nwait rclick 1 1\nwait move 1 1\n"});
  EXPECT_EQ(before.image.at(34, 29), rgbOf(0xFFFFFF));
  EXPECT_EQ(after.image.at(34, 29), rgbOf(0xFFFFFF));
}

// With "■" as the slot name each label starts with a full cell: its middle shows the row's colour.
TEST(SlotScreen, SlotsWithAFileAreInTheOffColourAndEmptyOnesInTheEmptyColour) {
  GameFolder game;
  game.writeBytes("save1.dat", "x");
  game.writeScript("0.txt", gameScript("systemcall load", "savename \"＜セーブ＞\",\"＜ロード＞\",\"■\"\n"
                                                          "menuselectcolor #ff0000,#00ff00,#0000ff"));
  // The move to an empty corner keeps the pointer off the rows, since a lit one would show the
  // first colour.
  ScreenshotRun run = runForScreenshot(game, {.input = "wait move 1 1\n"});
  EXPECT_EQ(run.result.status, 4);
  // Labels of 30 bytes (name, number, space, twelve dashes or the date) start at 320 − 30 × 26 / 4.
  const int left = 320 - 30 * 26 / 4;
  // The division drops the remainder: 9 / 2 − 1 is 3, so the top row is at 240 − 84 = 156.
  const int top = 240 - (9 / 2 - 1) * 28;
  EXPECT_EQ(run.image.at(left + 13, top + 13), rgbOf(0x00FF00)) << "slot 1 has a file";
  EXPECT_EQ(run.image.at(left + 13, top + 28 + 13), rgbOf(0x0000FF)) << "slot 2 is empty";
  EXPECT_EQ(run.image.at(left + 13, top + 8 * 28 + 13), rgbOf(0x0000FF)) << "slot 9 is empty";
}

// The extra full-width space gives slots 1 to 9 the width of slot 10 with its two digits, so all
// ten labels are 32 bytes long and start at the same x.
TEST(SlotScreen, WithTenSlotsTheFirstNineGetAnExtraSpace) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("systemcall load", "savenumber 10\nsavename \"＜セーブ＞\",\"＜ロード＞\",\"■\"\n"
                                                          "menuselectcolor #ff0000,#00ff00,#0000ff"));
  ScreenshotRun run = runForScreenshot(game, {.input = "wait move 1 1\n"});
  // 320 − 208 = 112, against 125 for the 30-byte labels of nine slots; the tenth row moves the top
  // up to 240 − 4 × 28 = 128.
  const int left = 320 - 32 * 26 / 4;
  const int top = 240 - (10 / 2 - 1) * 28;
  EXPECT_EQ(run.image.at(left + 13, top + 13), rgbOf(0x0000FF));
  EXPECT_EQ(run.image.at(left + 13, top + 9 * 28 + 13), rgbOf(0x0000FF)) << "slot 10";
}

TEST(SlotScreen, LoadingAnEmptySlotIsRefusedWithTheInvalidVoice) {
  GameFolder game;
  writeVoices(game);
  game.writeScript("0.txt", gameScript("systemcall load\nmov %1,1",
                                       "menuselectvoice \"open.wav\",\"cancel.wav\",\"over.wav\",\"click.wav\","
                                       "\"invalid.wav\",\"yes.wav\",\"no.wav\""));
  // The refused click leaves the slot screen open, so a right click has to close it before the
  // script can go on.
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript("wait click " ON_FIRST_SLOT "\nwait rclick 1 1\n"),
                                            platform::TimeLimit()));
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  EXPECT_EQ(run.engine->sound.music.waveFile, "cancel.wav");
  // Open, over, invalid and cancel: coming onto the row with the click counts as an over, and the
  // invalid voice takes the place of the click's.
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 4);
}

TEST(SlotScreen, SavingAsksAboutTheSlotByItsLabel) {
  GameFolder game;
  writeVoices(game);
  game.writeScript("0.txt", gameScript("systemcall save\nmov %1,1",
                                       "menuselectvoice \"open.wav\",\"\",\"\",\"click.wav\",\"\",\"yes.wav\",\"\""));
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript("wait click " ON_SECOND_SLOT
                                                                       "\nwait click " ON_YES "\n"),
                                            platform::TimeLimit()));
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  // The place of yes is also on the slot screen's fifth row, y 268 … 295; the yes voice, not the
  // click's, shows that the question was up and took the second click.
  EXPECT_EQ(run.engine->sound.music.waveFile, "yes.wav");
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 4);
}

TEST(MenuScreen, TheDefaultRightClickTakesTheWindowAwayUntilTheNextClick) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("bg #ffffff,1\nあ@"));
  ScreenshotRun shown = runForScreenshot(game, {.input = "wait move 1 1\n"});
  // This place is inside the text window but far from its text, so it shows the window's tint
  // alone: 0x99 over white.
  EXPECT_EQ(shown.image.at(600, 400), rgbOf(0x999999)) << "white under the window's tint";
  ScreenshotRun erased = runForScreenshot(game, {.input = "wait rclick 1 1\n"});
  EXPECT_EQ(erased.image.at(600, 400), rgbOf(0xFFFFFF));
  // The click only brings the window back and doesn't end the page's wait, which then takes the
  // move.
  ScreenshotRun back = runForScreenshot(game, {.input = "wait rclick 1 1\nwait click 1 1\nwait move 2 2\n"});
  EXPECT_EQ(back.image.at(600, 400), rgbOf(0x999999));
}

TEST(MenuVoices, TheMenuPlaysOpenOverAndCancel) {
  GameFolder game;
  writeVoices(game);
  game.writeScript("0.txt", gameScript("あ@\nmov %1,1", std::string(kMenu) +
                                                           "\nmenuselectvoice \"open.wav\",\"cancel.wav\",\"over.wav\","
                                                           "\"click.wav\",\"\",\"\",\"\""));
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript("wait rclick 1 1\nwait move " ON_FIRST_OF_THREE "\n"
                                                                       "wait rclick 1 1\nwait click 1 1\n"),
                                            platform::TimeLimit()));
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  EXPECT_EQ(run.engine->sound.music.waveFile, "cancel.wav");
  // Open, over and cancel; the last click falls on the page and plays none of the menu's voices.
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 3);
}

TEST(MenuVoices, WithRlookbackASystemCallOpensTheLookbackScreen) {
  // The log is empty, so the lookback screen gives the invalid voice instead of asking to reset.
  GameFolder game;
  writeVoices(game);
  game.writeScript("0.txt", gameScript("systemcall reset\nmov %1,1",
                                       "rlookback\nmenuselectvoice \"\",\"\",\"\",\"\",\"invalid.wav\",\"\",\"\""));
  InProcessRun run = runInProcess(game);
  EXPECT_FALSE(run.error);
  // The script went on after the systemcall, so the lookback screen ran in place of the reset.
  EXPECT_EQ(run.engine->variables.getNum(1), 1);
  EXPECT_EQ(run.engine->sound.music.waveFile, "invalid.wav");
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 1);
}

TEST(SlotFiles, ASlotsDateIsItsFilesLocalModificationTimeInFullWidth) {
  GameFolder game;
  game.writeBytes("save3.dat", "x");
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so month 2 is March.
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 7;
  // Lets mktime work out whether summer time applies, so the hour comes back the same in any time
  // zone.
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  std::filesystem::last_write_time(game.path() / "save3.dat", std::chrono::file_clock::from_sys(when));
  InProcessRun run = loadInProcess(game);
  const ui::SlotSummary summary = ui::slotSummary(*run.engine, 3);
  EXPECT_TRUE(summary.exists);
  // The text is kept in CP932 and is converted for the comparison. One-digit values show the
  // padding: a full-width space before month, day and hour, but a zero before the minute.
  EXPECT_EQ(base::sjisToUtf8(summary.dateText), "　３月　４日　５時０７分");
  EXPECT_FALSE(ui::slotSummary(*run.engine, 4).exists);
}

}  // namespace
}  // namespace torvane::testing
