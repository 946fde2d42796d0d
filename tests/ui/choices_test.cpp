// Choices in the text window run headlessly: clicks at the choices' computed places, the arrow
// keys, hidden choices, the highlight colours, the custom-selection hand-over and the errors.
//
// With the default window a choice line is 28 pixels high from y = 16, and a cell 26 pixels
// wide from x = 21.

#include "support/in_process.h"
#include "support/scene_game.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"
#include "platform/headless/input_script.h"
#include "script/executor.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Holds no state: a ScriptCase carries all that one run needs, in the order name, setup commands,
// script body, expected variables or error line, and the input lines, which cases that need no
// input leave out.
class Choices : public ::testing::TestWithParam<ScriptCase> {};
TEST_P(Choices, LeaveExpectedOutcome) { expectOutcome(GetParam()); }

// Places in the default window, as "X Y" of an input line: inside the first cell of choice line
// n (from 0), and right of the two cells of the first line's text.
#define ON_FIRST_LINE "30 20"
// The second line covers y 44 … 71 (16 + 28 onwards) and the third y 72 … 99, so 50 and 75 each
// fall inside their own line.
#define ON_SECOND_LINE "30 50"
#define ON_THIRD_LINE "30 75"
// The two cells cover x 21 … 72, so x 80 misses them while y 20 is still at the first line's
// height: only the x can make this click a miss.
#define BESIDE_THE_FIRST_LINE "80 20"

// Each label stores its own number in %1, so the variable tells which choice was picked. The `end`
// after the select stops a script that goes on without a pick before it can run into *a and look
// like the first choice.
constexpr const char* kTwoChoices = "select \"あい\",*a,\n       \"うえ\",*b\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2";

// Key cases count steps: three Downs 200 apart light 1, 2 and then 1 again, while a Down only 50
// after the last is dropped and leaves 1 lit. A choice with an empty text takes neither a line nor
// a number: in the csel case $9 drops *x, so "いう" becomes number 1, getcselnum gives 2 and
// `cselgoto 1` goes to *b. In the last case none of the gosubs returns, so 1000 return places pile
// up before selgosub needs one more.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Choices,
    ::testing::Values(
        ScriptCase{"a_click_on_the_second_line_picks_the_second_choice", "", kTwoChoices, "%1=2\n",
                   "wait click " ON_SECOND_LINE "\n"},
        ScriptCase{"a_click_while_the_choices_come_up_is_kept_for_them", "",
                   "windoweffect 10,2000\nselect \"あい\",*a,\"うえ\",*b\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2",
                   "%1=2\n", "+300 click " ON_SECOND_LINE "\n"},
        ScriptCase{"a_click_beside_the_choices_picks_nothing", "", kTwoChoices, "%1=1\n",
                   "wait click " BESIDE_THE_FIRST_LINE "\nwait click " ON_FIRST_LINE "\n"},
        ScriptCase{"down_from_no_highlight_lights_the_first_choice", "", kTwoChoices, "%1=1\n",
                   "wait key Down\nwait key Return\n"},
        ScriptCase{"up_from_no_highlight_wraps_to_the_last_choice", "", kTwoChoices, "%1=2\n",
                   "wait key Up\nwait key Return\n"},
        ScriptCase{"down_past_the_last_choice_wraps_to_the_first", "", kTwoChoices, "%1=1\n",
                   "wait key Down\n+200 key Down\n+200 key Down\n+200 key Return\n"},
        // A press that arrives between waits is still seen held by the loop in its turn.
        ScriptCase{"timed_presses_each_step_once", "", kTwoChoices, "%1=2\n",
                   "+300 key Down\n+200 key Down\n+200 key Return\n"},
        ScriptCase{"a_second_press_within_the_key_step_is_not_a_step", "", kTwoChoices, "%1=1\n",
                   "wait key Down\n+50 key Down\n+200 key Return\n"},
        ScriptCase{"choices_begun_inside_a_line_are_hit_right_of_their_first_cell", "",
                   "あい/\nselect \"うえ\",*a,\"おか\",*b\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2", "%1=2\n",
                   // The choices start at the third cell, x 73: its left edge hits nothing, just right of it
                   // on the second line hits the second choice.
                   "wait click 73 20\nwait click 74 48\n"},
        ScriptCase{"an_empty_text_hides_its_choice_and_label", "",
                   "select $1,*a,\"う\",*b\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2", "%1=2\n",
                   "wait click " ON_FIRST_LINE "\n"},
        ScriptCase{"a_select_with_only_empty_texts_goes_on_at_once", "", "select $1,*a\nmov %1,9\nend\n*a\nmov %1,1",
                   "%1=9\n"},
        ScriptCase{"selnum_stores_the_picked_number", "", "selnum %1,\"あ\",\"い\",\"う\"\nmov %2,1", "%1=2\n%2=1\n",
                   "wait click " ON_THIRD_LINE "\n"},
        ScriptCase{"selgosub_calls_the_picked_label", "",
                   "selgosub \"あ\",*sub\nmov %2,1\nend\n*sub\nmov %1,1\nreturn", "%1=1\n%2=1\n",
                   "wait click " ON_FIRST_LINE "\n"},
        ScriptCase{"a_right_click_subroutine_offers_the_choice_again", "rgosub *menu",
                   "select \"あ\",*a,\"い\",*b\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2\nend\n*menu\nadd %5,1\nreturn",
                   "%1=2\n%5=1\n", "wait rclick 5 5\nwait click " ON_SECOND_LINE "\n"},
        // %200, global, counts the times the page after the save point was read through.
        ScriptCase{"a_game_loaded_from_the_menu_during_a_choice_goes_on_at_its_page", "rmenu \"ロード\",load",
                   "mov %1,1\n最初のページ@\nadd %200,1\nsavegame 1\nselect \"あ\",*a,\"い\",*b\nend\n"
                   "*a\nmov %2,1\nend\n*b\nmov %2,2",
                   "%1=1\n%2=2\n%200=2\n",
                   // The menu's one entry, the first slot, "はい".
                   "wait click 1 1\nwait rclick 1 1\nwait click 290 250\nwait click 320 165\nwait click 230 275\n"
                   "wait click 1 1\nwait key Up\nwait key Return\n"},
        ScriptCase{"csel_hands_the_choices_to_customsel", "",
                   "csel \"あ\",*a,$9,*x,\"いう\",*b\nend\n*a\nmov %1,1\nend\n*b\nmov %1,2\nend\n"
                   "*customsel\ngetcselnum %2\ngetcselstr $1,1\ncselgoto 1",
                   "%1=2\n%2=2\n$1=いう\n"},
        ScriptCase{"selnum_wants_a_numeric_variable", "", "selnum $1,\"あ\"", "構文エラー: selnumの第一引数は数値変数です。"},
        ScriptCase{"selectcolor_wants_colours", "selectcolor #ffffff,ffffff", "mov %1,1",
                   "エラー: selectcolorのパラメータが違います。"},
        ScriptCase{"getcselnum_wants_a_numeric_variable", "", "getcselnum $1",
                   "構文エラー: getcselnumの第一引数は数字変数です。"},
        ScriptCase{"getcselstr_wants_a_string_variable", "", "getcselstr %1,0",
                   "構文エラー: getcselstrの第一引数は文字変数です。"},
        ScriptCase{"cselgoto_past_the_recorded_choices_is_an_error", "",
                   "csel \"あ\",*a\n*a\nend\n*customsel\ncselgoto 1", "エラー: cselgotoの選択肢番号1はありません。"},
        ScriptCase{"selgosub_with_a_full_stack_overflows", "",
                   "*again\ngosub *deeper\n*deeper\ninc %1\nif %1 < 1000 goto *again\nselgosub \"あ\",*a\n*a\nend",
                   "スタックエラー: gosub文のせいでスタックが溢れました。", "wait click " ON_FIRST_LINE "\n"}),
    CaseName{});

// Every choice has the same text and label, as only their number matters here; a count of 2 gives
// `select "あ",*a,"あ",*a`.
std::string manyChoices(int count) {
  std::string script = "select ";
  // The comma goes in front of each choice but the first. It is made a std::string because two
  // plain literals can't be joined with +.
  for (int i = 0; i < count; ++i) script += std::string(i ? "," : "") + "\"あ\",*a";
  return script + "\n*a\nmov %1,1";
}

TEST(ChoiceLimits, FiftyChoicesAreOfferedAndFiftyOneAreAnError) {
  GameFolder fifty;
  fifty.writeScript("0.txt", gameScript(manyChoices(50)));
  // No input is given, so the run can only stop at the choice it waits on; a refused select would
  // end with status 1 as below.
  EXPECT_EQ(runHeadless(fifty).status, 4) << "fifty choices wait for the player";
  GameFolder fiftyOne;
  fiftyOne.writeScript("0.txt", gameScript(manyChoices(51)));
  const RunResult result = runHeadless(fiftyOne);
  EXPECT_EQ(result.status, 1);
  // The status alone doesn't say which error stopped the run, so the message is compared too.
  EXPECT_EQ(errorLine(result.standardError), "エラー: 選択肢が多すぎます。選択肢は50個までです。");
}

// "■" fills its cell's middle, so the pixel there has the choice's colour exactly.
TEST(ChoiceColours, TheChoiceUnderThePointerIsLitAndTheOthersAreNot) {
  GameFolder game;
  // Both choices lead to the same label since none is picked. The first colour of selectcolor is
  // the lit one, the second the one for the rest.
  game.writeScript("0.txt", gameScript("select \"■\",*a,\"■\",*a\n*a\nend", "selectcolor #ff0000,#00ff00"));
  ScreenshotRun lit = runForScreenshot(game, {.input = "wait move " ON_FIRST_LINE "\n"});
  EXPECT_EQ(lit.result.status, 4);
  // The first cell starts at 21, 16 and its middle is 13 further on each way, at 34, 29; the same
  // place on the second line is 28 lower, at 57.
  EXPECT_EQ(lit.image.at(34, 29), rgbOf(0xFF0000));
  EXPECT_EQ(lit.image.at(34, 57), rgbOf(0x00FF00));

  ScreenshotRun movedOn =
      runForScreenshot(game, {.input = "wait move " ON_FIRST_LINE "\nwait move " ON_SECOND_LINE "\n"});
  EXPECT_EQ(movedOn.image.at(34, 29), rgbOf(0x00FF00));
  EXPECT_EQ(movedOn.image.at(34, 57), rgbOf(0xFF0000));
}

TEST(ChoiceVoices, OpenOverAndClickVoicesPlay) {
  GameFolder game;
  writeVoices(game);
  game.writeScript("0.txt", gameScript("select \"あ\",*a,\"い\",*a\n*a\nend",
                                       "selectvoice \"open.wav\",\"over.wav\",\"click.wav\""));
  InProcessRun run = runInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                            platform::parseInputScript("wait move " ON_FIRST_LINE "\nwait move " ON_SECOND_LINE
                                                                       "\nwait click " ON_SECOND_LINE "\n"),
                                            platform::TimeLimit()));
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.engine->sound.music.waveFile, "click.wav");
  // The four starts are open, over for each of the two lines, and click; the click lands where the
  // pointer already is and so adds no further over.
  EXPECT_EQ(channelView(*run.engine, sound::kWaveChannel).starts, 4);
}

TEST(ChoiceSkip, SkipModeIsOffAfterAChoice) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("select \"あ\",*a\n*a\nisskip %1\nmov %2,1"));
  // Only prepared, not run, so that skip mode can be turned on between the reset and the first
  // command.
  InProcessRun run = prepareInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                                platform::parseInputScript("wait click " ON_FIRST_LINE "\n"),
                                                platform::TimeLimit()));
  ASSERT_FALSE(run.error);
  script::resetGame(*run.engine);
  run.engine->script.skipMode = true;
  // A script that reaches its end leaves the executor by throwing ProgramExit, so the throw is the
  // normal way out here.
  EXPECT_THROW(script::runExecutor(*run.engine, script::Phase::Game), base::ProgramExit);
  EXPECT_FALSE(run.engine->script.skipMode);
  EXPECT_EQ(run.engine->variables.getNum(1), 0);
  // %1 would also be 0 if isskip had never run; %2 shows that the script got past it.
  EXPECT_EQ(run.engine->variables.getNum(2), 1);
}

}  // namespace
}  // namespace torvane::testing
