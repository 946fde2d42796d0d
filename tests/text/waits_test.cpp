// Click waits, timers, traps and the sprite-animation wait, run headlessly with scripted input.

#include "base/exit_status.h"
#include "support/picture_files.h"
#include "support/script_cases.h"
#include "support/text_runs.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Runs scripts that wait and checks what ends each wait, how long it took and which trap jumped.
// Most cases are table rows handed to expectOutcome; the others start a run themselves, with
// runHeadless for an exit status and the final variables, or with TextRun where engine state must
// be set before the start. Scripts measure time themselves: resettimer comes before the command
// and gettimer after it. The exact reading can vary by a few milliseconds, so table scripts turn
// it into a 0 or 1 flag and then zero it, which keeps the compared text the same on each run.
class Waits : public ::testing::TestWithParam<ScriptCase> {};
// A row gives a name, definition commands, the script body, the expected outcome and, where
// needed, the input. The outcome is either the list of variables or the error message. Variables
// equal to 0 are missing from the list: lrclick answers a right click with 0, and that row expects
// %2=1 alone although %1 started as 7.
TEST_P(Waits, LeaveExpectedOutcome) { expectOutcome(GetParam()); }

// In the input, a "wait" line is held back until the script waits for the player, and a "+N" line
// comes N ms after the event before it. So "wait click" then "+200 keydown Control" puts the key
// about 200 ms after resettimer, and the row accepts 190 to 202. In the timertrap loop, adds
// happen at 0, 100 and 200 ms and the jump at 300 comes before a fourth, hence %1=3. Many trap
// rows put end before the label, so that the label's code runs by a jump and not by falling into
// it.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Waits,
    ::testing::Values(
        ScriptCase{"click_ends_on_a_left_click", "", "click\nmov %1,1", "%1=1\n", "wait click 10 10\n"},
        ScriptCase{"each_wait_line_ends_one_click_wait", "", "click\nmov %1,1\nclick\nmov %2,1", "%1=1\n%2=1\n",
                   "wait click 10 10\nwait click 10 10\n"},
        ScriptCase{"click_is_not_ended_by_a_right_click", "", "click\nmov %1,1",
                   "%1=1\n", "wait rclick 10 10\nwait click 10 10\n"},
        ScriptCase{"click_keeps_the_right_click_subroutine_off_while_it_waits", "rgosub *menu",
                   "click\nあ@\nmov %1,1\nend\n*menu\nmov %2,1\nreturn", "%1=1\n%2=1\n",
                   "wait rclick 1 1\nwait click 1 1\nwait rclick 1 1\nwait click 1 1\n"},
        ScriptCase{"lrclick_tells_a_left_click_by_1", "", "lrclick\ngetret %1", "%1=1\n", "wait click 1 1\n"},
        ScriptCase{"lrclick_tells_a_right_click_by_0", "", "mov %1,7\nlrclick\ngetret %1\nmov %2,1", "%2=1\n",
                   "wait rclick 1 1\n"},
        ScriptCase{"clickpos_gives_where_the_click_was", "", "clickpos %1,%2", "%1=30\n%2=40\n",
                   "wait click 30 40\n"},
        ScriptCase{"clickpos_wants_a_numeric_first_argument", "", "clickpos 1,%2",
                   "構文エラー: clickposの第一引数は数字変数です。"},
        ScriptCase{"clickpos_wants_a_numeric_second_argument", "", "clickpos %1,$2",
                   "構文エラー: clickposの第ニ引数は数字変数です。"},
        ScriptCase{"gettimer_counts_from_resettimer", "",
                   "wait 50\nresettimer\nwait 100\ngettimer %1\nif %1 >= 100 && %1 <= 104 mov %2,1\nmov %1,0",
                   "%2=1\n"},
        ScriptCase{"gettimer_wants_a_numeric_variable", "", "gettimer $1", "構文エラー: gettimerの引数は数字変数です。"},
        ScriptCase{"waittimer_waits_until_the_timer_reaches_the_time", "",
                   "resettimer\nwait 200\nwaittimer 500\ngettimer %1\nif %1 >= 500 && %1 <= 504 mov %2,1\n"
                   "waittimer 100\ngettimer %3\nif %3 - %1 <= 4 mov %4,1\nmov %1,0\nmov %3,0",
                   "%2=1\n%4=1\n"},
        ScriptCase{"delay_ends_on_a_click_and_wait_does_not", "",
                   "resettimer\ndelay 1000\ngettimer %1\nif %1 < 200 mov %2,1\n"
                   "resettimer\nwait 1000\ngettimer %3\nif %3 >= 1000 mov %4,1\nmov %1,0\nmov %3,0",
                   "%2=1\n%4=1\n", "+100 click 1 1\n+100 click 1 1\n"},
        // Control, pressed during a first wait and held, ends the interruptible waits after it.
        ScriptCase{"delay_ends_at_once_while_control_is_held", "",
                   "wait 100\nresettimer\ndelay 5000\ngettimer %1\nif %1 < 10 mov %2,1\nmov %1,0", "%2=1\n",
                   "+50 keydown Control\n"},
        // At 40 ms a character, the text itself goes by at once too.
        ScriptCase{"text_delay_ends_at_once_while_control_is_held", "",
                   "wait 100\nresettimer\n!s40あ!d5000いう\ngettimer %1\nif %1 < 10 mov %2,1\nmov %1,0", "%2=1\n",
                   "+50 keydown Control\n"},
        ScriptCase{"wait_keeps_its_time_while_control_is_held", "",
                   "wait 100\nresettimer\nwait 300\nあ!w300い\ngettimer %1\nif %1 >= 600 mov %2,1\nmov %1,0",
                   "%2=1\n", "+50 keydown Control\n"},
        ScriptCase{"delay_ends_when_control_is_pressed_during_it", "",
                   "click\nresettimer\ndelay 5000\ngettimer %1\nif %1 >= 190 && %1 <= 202 mov %2,1\nmov %1,0",
                   "%2=1\n", "wait click 1 1\n+200 keydown Control\n"},
        ScriptCase{"under_ctrlalt_control_alone_lets_delay_run", "ctrlalt",
                   "wait 100\nresettimer\ndelay 500\ngettimer %1\nif %1 >= 500 mov %2,1\nmov %1,0", "%2=1\n",
                   "+50 keydown Control\n"},
        ScriptCase{"under_ctrlalt_control_and_alt_end_delay", "ctrlalt",
                   "wait 100\nresettimer\ndelay 5000\ngettimer %1\nif %1 < 10 mov %2,1\nmov %1,0", "%2=1\n",
                   "+50 keydown Control\n+0 keydown Alt\n"},
        ScriptCase{"trap_jumps_after_a_click_during_a_wait", "",
                   "trap *hit\nwait 500\nmov %1,1\nend\n*hit\nmov %2,1", "%2=1\n", "+100 click 1 1\n"},
        ScriptCase{"trap_fires_once", "",
                   "trap *hit\nwait 500\n*hit\nadd %2,1\nwait 500\nmov %1,1", "%1=1\n%2=1\n",
                   "+100 click 1 1\n+400 click 1 1\n"},
        ScriptCase{"stopped_trap_jumps_at_resume", "",
                   "trap *hit\ntrap stop\nwait 500\nmov %1,1\ntrap resume\nmov %3,1\nend\n*hit\nmov %2,1",
                   "%1=1\n%2=1\n", "+100 click 1 1\n"},
        ScriptCase{"resume_without_a_click_goes_on", "",
                   "trap *hit\ntrap stop\nwait 500\ntrap resume\nmov %1,1\nend\n*hit\nmov %2,1", "%1=1\n"},
        ScriptCase{"trap_off_lets_clicks_pass", "", "trap *hit\ntrap off\nwait 500\nmov %1,1\nend\n*hit\nmov %2,1",
                   "%1=1\n", "+100 click 1 1\n"},
        ScriptCase{"trap_ignores_a_right_click", "", "trap *hit\nwait 500\nmov %1,1\nend\n*hit\nmov %2,1", "%1=1\n",
                   "+100 rclick 1 1\n"},
        ScriptCase{"lr_trap_fires_on_a_right_click", "", "lr_trap *hit\nwait 500\nmov %1,1\nend\n*hit\nmov %2,1",
                   "%2=1\n", "+100 rclick 1 1\n"},
        ScriptCase{"r_trap_fires_on_a_right_click", "", "r_trap *hit\nwait 500\nmov %1,1\nend\n*hit\nmov %2,1",
                   "%2=1\n", "+100 rclick 1 1\n"},
        ScriptCase{"r_trap_also_fires_on_a_left_click", "", "r_trap *hit\nwait 500\nmov %1,1\nend\n*hit\nmov %2,1",
                   "%2=1\n", "+100 click 1 1\n"},
        ScriptCase{"trap_label_may_be_a_string", "", "mov $1,\"*hit\"\ntrap $1\nwait 500\nmov %1,1\nend\n*hit\nmov %2,1",
                   "%2=1\n$1=*hit\n", "+100 click 1 1\n"},
        ScriptCase{"trap_refuses_other_words", "", "trap later",
                   "エラー: trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
        ScriptCase{"timertrap_refuses_other_words", "", "timertrap 300",
                   "エラー: trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
        ScriptCase{"timertrap_jumps_when_its_time_has_come", "",
                   "timertrap *late,300\n*loop\nadd %1,1\nwait 100\ngoto *loop\n*late\nmov %2,1", "%1=3\n%2=1\n"},
        ScriptCase{"timertrap_stopped_jumps_at_resume", "",
                   "timertrap *late,100\ntimertrap stop\nwait 300\nmov %1,1\ntimertrap resume\nmov %3,1\nend\n"
                   "*late\nmov %2,1",
                   "%1=1\n%2=1\n"},
        ScriptCase{"timertrap_keeps_clicks_from_the_click_trap", "",
                   "trap *click\ntimertrap *late,1000\nwait 300\nmov %1,1\nend\n*click\nmov %2,1\nend\n*late\nmov %3,1",
                   "%1=1\n", "+100 click 1 1\n"},
        ScriptCase{"trap_with_a_label_turns_the_timer_trap_off", "",
                   "timertrap *late,100\ntrap *click\nwait 300\nmov %1,1\nend\n*click\nmov %2,1\nend\n*late\nmov %3,1",
                   "%1=1\n"},
        ScriptCase{"autoclick_ends_click_waits_by_itself", "",
                   "autoclick 500\nresettimer\nclick\ngettimer %1\nif %1 >= 500 && %1 <= 504 mov %2,1\n"
                   "autoclick 0\nclick\nmov %3,1\nmov %1,0",
                   "%2=1\n%3=1\n", "wait click 1 1\n"},
        ScriptCase{"setcursor_knows_only_two_cursors", "", "setcursor 2,\"c.bmp\",0,0",
                   "エラー: カーソルは０（通常）と１（クリック消去用）です。"},
        ScriptCase{"abssetcursor_knows_only_two_cursors", "", "abssetcursor -1,\"c.bmp\",0,0",
                   "エラー: カーソルは０（通常）と１（クリック消去用）です。"},
        ScriptCase{"setcursor_reports_a_missing_image", "", "setcursor 0,\"none.bmp\",0,0",
                   "ロードエラー: ファイルnone.bmpを開けません。"}),
    CaseName{});

// One click is supplied for two click commands. The first wait uses it up, and the second finds no
// input left, which ends the run instead of hanging it.
TEST(ClickWait, EndsTheRunWithStatus4WhenTheInputRunsOut) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("click\nmov %2,1\nclick\nmov %1,1"));
  RunResult result = runHeadless(game, {"wait click 1 1\n"});
  EXPECT_EQ(result.status, static_cast<int>(base::ExitStatus::InputExhausted)) << result.standardError;
  // The variables are still reported after the early end. %2 proves that the first wait was
  // passed, and the absence of %1 proves that the second was not.
  EXPECT_EQ(result.variables, "%2=1\n");
}

// No input is passed at all, so lrclick has nothing to end it. A command that fell through would
// reach the end of the script and give a normal status.
TEST(ClickWait, LrclickWaitsForThePlayer) {
  GameFolder game;
  game.writeScript("0.txt", gameScript("lrclick\nmov %1,1"));
  RunResult result = runHeadless(game);
  EXPECT_EQ(result.status, static_cast<int>(base::ExitStatus::InputExhausted)) << result.standardError;
}

// The flag is always %1. %2 holds the raw timer reading and may keep it, because the test reads
// just variable 1 and not the whole list.
struct SkipModeCase {
  const char* name;
  const char* body;  // sets %1 to 1 when the wait behaved
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in failures;
// without it the struct would be shown as raw bytes.
void PrintTo(const SkipModeCase& test, std::ostream* out) { *out << test.name; }

class InSkipMode : public ::testing::TestWithParam<SkipModeCase> {};

// Skip mode passes over what the player could end (delay, click waits) but not `wait`, and
// fires only the traps that ask for it.
TEST_P(InSkipMode, WaitsAndTrapsBehave) {
  TextRunOptions options;
  // Every row gets these click sounds, so that the check on the wave channel at the end means
  // something: a click wait that is passed over must not start one.
  options.define = "clickvoice \"at.wav\",\"page.wav\"";
  // The flag is set before the script starts, so the first command already runs in skip mode.
  options.beforeStart = [](Engine& engine) { engine.script.skipMode = true; };
  // The added end stops the bodies that have none of their own, and also the code after *hit,
  // which is last in its body.
  TextRun run(std::string(GetParam().body) + "\nend", options);
  EXPECT_EQ(run.run().status, base::ExitStatus::Normal) << run.error();
  EXPECT_EQ(run.engine().variables.getNum(1), 1);
  EXPECT_EQ(channelView(run.engine(), sound::kWaveChannel).starts, 0);
}

// No input is given, so trap2 and lr_trap2 have to fire from skip mode alone. Their rows end right
// after the wait, which leaves %1 at 0 if no jump happens. The plain trap row works the other way
// round: passing the wait sets 1, and a wrong jump would set 2, so both mistakes fail the same
// check for 1.
INSTANTIATE_TEST_SUITE_P(
    Waits, InSkipMode,
    ::testing::Values(
        SkipModeCase{"delay_ends_at_once", "resettimer\ndelay 5000\ngettimer %2\nif %2 < 10 mov %1,1"},
        SkipModeCase{"wait_keeps_its_time", "resettimer\nwait 300\ngettimer %2\nif %2 >= 300 mov %1,1"},
        SkipModeCase{"click_ends_at_once_without_a_voice",
                     "resettimer\nclick\ngettimer %2\nif %2 < 10 mov %1,1"},
        SkipModeCase{"trap2_fires", "trap2 *hit\nwait 10\nend\n*hit\nmov %1,1"},
        SkipModeCase{"lr_trap2_fires", "lr_trap2 *hit\nwait 10\nend\n*hit\nmov %1,1"},
        SkipModeCase{"trap_after_trap2_does_not_fire",
                     "trap2 off\ntrap *hit\nwait 10\nmov %1,1\nend\n*hit\nmov %1,2"}),
    CaseName{});

// In auto mode a click wait ends by itself after the set time. The run has no input, so a wait
// that ignored the mode would end with a status other than Normal.
TEST(ClickWait, AutoModeWaitsTheTimeTheScriptSet) {
  struct Case {
    const char* command;
    int expected;
  };
  // automode_time2 takes three times, and click is expected to use the middle one: 100,300,500
  // gives 300.
  for (Case test : {Case{"automode_time 250", 250}, Case{"automode_time2 100,300,500", 300}}) {
    TextRunOptions options;
    options.beforeStart = [](Engine& engine) { engine.script.autoMode = true; };
    TextRun run(std::string(test.command) + "\nresettimer\nclick\ngettimer %1\nend", options);
    EXPECT_EQ(run.run().status, base::ExitStatus::Normal) << run.error();
    EXPECT_GE(run.engine().variables.getNum(1), test.expected) << test.command;
    // The wait may overshoot by up to 4 ms, so 250 accepts 250 to 254. The lower bound is exact,
    // because a wait must not end early.
    EXPECT_LE(run.engine().variables.getNum(1), test.expected + 4) << test.command;
  }
}

TEST(ClickWait, WheelUpOpensTheLookbackInClickButNotInLrclick) {
  struct Case {
    const char* command;
    // Status 0 means that the script ran to its end; InputExhausted means that the command was
    // still waiting once the input was used up.
    int expectedStatus;
  };
  // The page wait leaves a page in the log and its cursor; the wheel comes in the command's
  // wait. In the lookback the click only closes it, and the input runs out.
  for (Case test : {Case{"lrclick", 0}, Case{"click", static_cast<int>(base::ExitStatus::InputExhausted)}}) {
    GameFolder game;
    // The backslash after the character is the page wait, and it has to come before the tested
    // command so that the lookback has a page to show.
    game.writeScript("0.txt", gameScript(std::string("あ\\\n") + test.command + "\nmov %1,1"));
    // The first click ends the page wait. lrclick passes over the wheel and takes the last click
    // as its own, so the script finishes.
    RunResult result = runHeadless(game, {"wait click 1 1\nwait wheel up\nwait click 1 1\n"});
    EXPECT_EQ(result.status, test.expectedStatus) << test.command << "\n" << result.standardError;
  }
}

// Three 4-pixel cells of 100 ms each.
std::string spwaitGame(GameFolder& game, const std::string& body) {
  // The width has to stay a multiple of the cell count: 12 pixels cut by "/3" give cells of 4.
  BmpOptions options;
  options.width = 12;
  options.height = 4;
  game.writeBytes("anim.bmp", bmpFile(options));
  game.writeScript("0.txt", gameScript(body));
  RunResult result = runHeadless(game);
  // This has to be an EXPECT, since GoogleTest's ASSERT macros return without a value and cannot
  // be used in a function that returns one.
  EXPECT_EQ(result.status, 0) << result.standardError;
  return result.variables;
}

TEST(Spwait, WaitsForTheEndOfEachAnimationMode) {
  struct Case {
    // The mode is the last number in the sprite's animation string, and the two bounds below are
    // inclusive milliseconds.
    const char* mode;
    int minimum;
    int maximum;
  };
  // Loop: cells 1 and 2 come after 100 and 200 ms, the last one is held for its own 100 ms.
  // Ping-pong: 0 → 1 → 2 → 1 → 0 takes 400 ms, then cell 0 is held 100 ms. Stop: the last cell at
  // 200 ms and its 100 ms.
  for (Case test : {Case{"0", 300, 320}, Case{"2", 500, 530}, Case{"1", 300, 320}}) {
    GameFolder game;
    // For mode 2 this gives lsp 1,":l/3,100,2;anim.bmp",0,0. The timer is reset after the sprite
    // is loaded and directly before spwait, so loading time is not counted. The script then sets
    // %2 if the reading lies from 500 to 530.
    std::string body = std::string("lsp 1,\":l/3,100,") + test.mode + ";anim.bmp\",0,0\nresettimer\nspwait 1\n" +
                       "gettimer %1\nif %1 >= " + std::to_string(test.minimum) + " && %1 <= " +
                       std::to_string(test.maximum) + " mov %2,1\nmov %1,0";
    // Just the flag may remain. If the time is out of bounds the list comes back without %2, and
    // the mode in the message tells which case failed.
    EXPECT_EQ(spwaitGame(game, body), "%2=1\n") << "mode " << test.mode;
  }
}

// Sprite 1 is loaded without an animation string, and numbers 5 and 4000 are never loaded. All
// three waits together have to take less than 5 ms, and none of them may stop the script with an
// error.
TEST(Spwait, ReturnsAtOnceForAnImageThatCannotAnimate) {
  GameFolder game;
  EXPECT_EQ(spwaitGame(game, "lsp 1,\"anim.bmp\",0,0\nresettimer\nspwait 1\nspwait 5\nspwait 4000\n"
                             "gettimer %1\nif %1 < 5 mov %2,1\nmov %1,0"),
            "%2=1\n");
}

}  // namespace
}  // namespace torvane::testing
