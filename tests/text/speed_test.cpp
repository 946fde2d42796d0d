// How long display text takes on the virtual clock: the text speed and its commands, clicks
// during output, the inline waits, skip mode and the automatic waits of `clickstr`.

#include "support/script_cases.h"
#include "support/text_runs.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

template <NamedCase Case>
void PrintTo(const Case& test, std::ostream* out) {
  *out << test.name;
}

struct SpeedCase {
  const char* name;
  const char* define;
  const char* setup;
  const char* line;
  const char* expected;  // the dump
};

class TextSpeed : public ::testing::TestWithParam<SpeedCase> {};

// Each body shows the window with a first line, then times one line with the timer. A character's
// delay is waited out in steps of 2 ms, so the speeds here are even.
TEST_P(TextSpeed, ALineCostsItsCharactersTimesTheSpeed) {
  const SpeedCase& test = GetParam();
  const std::string body =
      std::string("　/\n") + test.setup + "\nresettimer\n" + test.line + "\ngettimer %1\nmov %2,1";
  expectDump({test.name, test.define, body.c_str(), test.expected});
}

INSTANTIATE_TEST_SUITE_P(
    Text, TextSpeed,
    ::testing::Values(
        SpeedCase{"textspeed_is_milliseconds_per_character", "", "textspeed 20", "あいうえお", "%1=100\n%2=1\n"},
        SpeedCase{"setwindow_sets_the_speed", "", "setwindow 21,16,23,16,26,26,0,2,8,1,1,#999999,0,0,639,479\n　/",
                  "あいうえお", "%1=40\n%2=1\n"},
        SpeedCase{"inline_s_takes_effect_on_the_next_character", "", "textspeed 10", "あい!s30うえ", "%1=80\n%2=1\n"},
        SpeedCase{"inline_sd_uses_the_menu_speed", "defaultspeed 40,24,6", "textspeed 10", "!sdあいう",
                  "%1=72\n%2=1\n"},
        SpeedCase{"textspeeddefault_uses_the_menu_speed", "defaultspeed 40,24,6", "textspeeddefault", "あいう",
                  "%1=72\n%2=1\n"},
        SpeedCase{"minus_one_uses_the_menu_speed", "defaultspeed 40,24,6", "textspeed -1", "あいう", "%1=72\n%2=1\n"},
        SpeedCase{"zero_is_instant", "", "textspeed 0", "あいうえお", "%2=1\n"},
        SpeedCase{"a_menu_speed_of_zero_is_instant", "defaultspeed 40,0,5", "textspeed -1", "あいうえお", "%2=1\n"},
        // Instant mode is chosen once per display line: the line started instant stays instant.
        SpeedCase{"instant_mode_lasts_for_its_line", "", "textspeed 0", "!s20あいう\nえお", "%1=40\n%2=1\n"},
        SpeedCase{"inline_w_waits_its_milliseconds", "", "textspeed 0", "あ!w300い", "%1=300\n%2=1\n"},
        // A numeric variable after the control gives its number (the line keeps it unexpanded).
        SpeedCase{"inline_s_takes_a_variable", "", "mov %5,30\ntextspeed 10", "!s%5あい", "%1=60\n%2=1\n%5=30\n"},
        SpeedCase{"inline_w_takes_a_variable", "", "mov %5,300\ntextspeed 0", "あ!w%5い", "%1=300\n%2=1\n%5=300\n"},
        SpeedCase{"inline_w_takes_an_aliased_variable", "numalias pause,5", "mov %5,300\ntextspeed 0", "あ!w%pauseい",
                  "%1=300\n%2=1\n%5=300\n"},
        SpeedCase{"inline_w_takes_an_array_element", "dim ?1[3]", "mov ?1[2],300\ntextspeed 0",
                  "あ!w?1[2]い", "%1=300\n%2=1\n?1[2]=300\n"}),
    CaseName());

struct ClickCase {
  const char* name;
  const char* define;
  const char* input;
  int answeredClicks;
  int minimum, maximum;  // of the time the first page took
};

class ClickDuringText : public ::testing::TestWithParam<ClickCase> {};

// A click 250 ms into a line of 100 ms characters draws the rest of the line at once; the next
// line has its speed again. The `click` before the timer starts gives the input a known moment to
// count from.
TEST_P(ClickDuringText, DrawsTheRestAtOnce) {
  const ClickCase& test = GetParam();
  TextRun run("click\ntextspeed 100\nresettimer\nあいうえお@かきくけこ\\\ngettimer %1\nさし\ngettimer %2",
              {.define = test.define, .input = test.input});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.answeredClicks(), 1 + test.answeredClicks);
  const int page = run.engine().variables.getNum(1);
  EXPECT_GE(page, test.minimum);
  EXPECT_LE(page, test.maximum);
  EXPECT_EQ(run.engine().variables.getNum(2) - page, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Text, ClickDuringText,
    ::testing::Values(
        // The rest of the first line is instant; the click wait resets that, so the second line
        // of five characters takes 500 ms.
        ClickCase{"rest_of_line", "", "wait click 1 1\n+250 click 1 1\nwait click 1 1\nwait click 1 1\n", 2, 700, 800},
        // Return typed during output does what a click does.
        ClickCase{"return_key", "", "wait click 1 1\n+250 key Return\nwait click 1 1\nwait click 1 1\n", 2, 700, 800},
        // With clickskippage the click skips to the page wait: the `@` is passed over.
        ClickCase{"clickskippage_skips_to_the_page_end", "clickskippage", "wait click 1 1\n+250 click 1 1\nwait click 1 1\n", 1, 200,
                  300}),
    CaseName());

// Clearing the window mid-page leaves the skip to the page end in force: the click wait after
// it is passed over and only the page wait takes a click.
TEST(ClickDuringText, TextclearKeepsTheSkipToThePageEnd) {
  TextRun run("click\ntextspeed 100\nあいうえお\ntextclear\nかき@く\\\nmov %2,1",
              {.define = "clickskippage", .input = "wait click 1 1\n+250 click 1 1\nwait click 1 1\n"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.run().status, base::ExitStatus::Normal);
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_EQ(run.answeredClicks(), 2);
}

struct TimedCase {
  const char* name;
  bool skipMode;
  const char* text;
  const char* input;
  int minimum, maximum;
};

class InlineWaits : public ::testing::TestWithParam<TimedCase> {};

// The `click` before the timer starts gives the input a known moment to count from; in skip
// mode it passes at once.
TEST_P(InlineWaits, TakeTheirTime) {
  const TimedCase& test = GetParam();
  TextRun run(std::string("click\nresettimer\n") + test.text + "\ngettimer %1\nmov %2,1",
              {.input = test.input, .beforeStart = [&](Engine& engine) { engine.script.skipMode = test.skipMode; }});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_GE(run.engine().variables.getNum(1), test.minimum);
  EXPECT_LE(run.engine().variables.getNum(1), test.maximum);
}

INSTANTIATE_TEST_SUITE_P(
    Text, InlineWaits,
    ::testing::Values(TimedCase{"w_waits_in_skip_mode", true, "!w500", "", 500, 500},
                      TimedCase{"d_returns_at_once_in_skip_mode", true, "!d500", "", 0, 2},
                      TimedCase{"d_ends_on_a_click", false, "!d500", "wait click 1 1\n+100 click 1 1\n", 95, 110},
                      TimedCase{"w_is_not_shortened_by_a_click", false, "!w500", "wait click 1 1\n+100 click 1 1\n", 500, 500},
                      TimedCase{"d_takes_a_variable", false, "mov %5,500\n!d%5", "wait click 1 1\n+100 click 1 1\n", 95, 110},
                      // Skip mode draws without delay and passes both kinds of wait.
                      TimedCase{"skip_mode_passes_text_and_waits", true, "textspeed 100\nあいう@えお\\か", "", 0, 0}),
    CaseName());

// Remembers when the window first showed a lit pixel in the first cell of the default window.
class FirstTextFrame : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void present(const platform::FrameView& frame) override {
    if (shownAt_ >= 0 || frame.width < 47 || frame.height < 42) return;
    for (int y = 16; y < 42; ++y)
      for (int x = 21; x < 47; ++x)
        if (frame.pixels[static_cast<size_t>(frame.height - 1 - y) * frame.stride + 3 * x] > 200) {
          shownAt_ = static_cast<int>(milliseconds());
          return;
        }
  }
  int shownAt() const { return shownAt_; }

 private:
  int shownAt_ = -1;
};

// Instant text reaches the window before a timed wait, not only at the end of its line.
TEST(InlineWaits, InstantTextIsShownBeforeTheyWait) {
  for (const char* wait : {"!w500", "!d500"}) {
    GameFolder game;
    game.writeScript("0.txt", gameScript(std::string("textspeed 0\nあ") + wait + "い"));
    auto platform = std::make_unique<FirstTextFrame>(std::vector<platform::InputEvent>{}, platform::TimeLimit(600000));
    FirstTextFrame* frames = platform.get();
    InProcessRun run = runInProcess(game, std::move(platform));
    ASSERT_EQ(run.status, base::ExitStatus::Normal) << wait;
    ASSERT_GE(frames->shownAt(), 0) << wait;
    EXPECT_GE(static_cast<int>(frames->milliseconds()) - frames->shownAt(), 500) << wait;
  }
}

// A small window of four lines, instant text.
constexpr const char* kFourLines = "setwindow 0,0,10,4,26,26,0,2,0,0,0,#999999,0,0,639,479\n";

// Blanks between a listed character and the `@` after it, 127 and 128 of them: the lookahead
// sees 128 bytes.
const std::string kWaitAtTheLookaheadEnd = "あ。" + std::string(127, ' ') + "@い";
const std::string kWaitBeyondTheLookahead = "あ。" + std::string(128, ' ') + "@い";

struct ClickStrCase {
  const char* name;
  const char* define;
  const char* setup;
  const char* text;
  int waits;
  const char* log;  // the page being written afterwards
};

class ClickStr : public ::testing::TestWithParam<ClickStrCase> {};

TEST_P(ClickStr, WaitsAfterItsCharacters) {
  const ClickStrCase& test = GetParam();
  TextRun run(std::string(kFourLines) + test.setup + "\n" + test.text,
              {.define = test.define, .input = "wait click 1 1\nwait click 1 1\nwait click 1 1\n"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.answeredClicks(), test.waits);
  EXPECT_EQ(run.currentLog(), test.log);
}

INSTANTIATE_TEST_SUITE_P(
    Text, ClickStr,
    ::testing::Values(
        ClickStrCase{"waits_after_a_listed_character", "clickstr \"。\",0", "", "あ。い", 1, "あ。い\n"},
        ClickStrCase{"a_wait_that_follows_is_not_doubled", "clickstr \"。\",0", "", "あ。@い", 1, "あ。い\n"},
        ClickStrCase{"a_run_of_listed_characters_waits_after_the_last", "clickstr \"…\",0", "", "あ……い", 1, "あ……い\n"},
        ClickStrCase{"underscore_suppresses_the_wait", "clickstr \"。\",0", "", "あ_。い", 0, "あ。い\n"},
        ClickStrCase{"other_characters_do_not_wait", "clickstr \"。\",0", "", "あい", 0, "あい\n"},
        ClickStrCase{"a_wait_at_the_lookahead_end_is_seen", "clickstr \"。\",0", "", kWaitAtTheLookaheadEnd.c_str(), 1,
                     "あ。い\n"},
        ClickStrCase{"a_wait_beyond_the_lookahead_is_not", "clickstr \"。\",0", "", kWaitBeyondTheLookahead.c_str(), 2,
                     "あ。い\n"},
        // On line 2 of 4: a click wait while 2 < 4 − 1 ...
        ClickStrCase{"click_wait_above_the_margin", "clickstr \"。\",1", "br\nbr", "あ。い", 1, "\n\nあ。い\n"},
        // ... and a page wait, which starts a new page, once 2 ≥ 4 − 2.
        ClickStrCase{"page_wait_within_the_margin", "clickstr \"。\",2", "br\nbr", "あ。い", 1, "い\n"}),
    CaseName());

// With textgosub the routine is called at the automatic wait, and the rest of the script line
// is shown on the same line after it returns.
TEST(ClickStr, HandsTheWaitToTextgosubAndShowsTheRestAfterReturn) {
  TextRun run(std::string(kFourLines) + "あ。いう\nmov %2,1\nend\n*tg\nadd %1,1\nispage %3\nreturn",
              {.define = "clickstr \"。\",0\ntextgosub *tg"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(1), 1);
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_EQ(run.engine().variables.getNum(3), 0);  // called for a click wait
  EXPECT_EQ(run.currentLog(), "あ。いう\n");
  EXPECT_EQ(run.engine().text.line, 1);
  EXPECT_EQ(run.run().displayedLines(), (std::vector<std::string>{"あ。いう", "いう"}));
}

// The rest shown after `return` starts in the script right after the wait's character, also
// when a variable was expanded before it or linepage added its wait at the end.
TEST(ClickStr, GoesBackInTheScriptNotInTheExpandedLine) {
  TextRun run(std::string(kFourLines) + "mov $1,\"ＡＢ\"\nmov %5,12\n%5あ。い$1う\nmov %2,1\nend\n*tg\nadd %1,1\nreturn",
              {.define = "clickstr \"。\",0\ntextgosub *tg"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(1), 1);
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_EQ(run.currentLog(), "１２あ。いＡＢう\n");
  EXPECT_EQ(run.run().displayedLines(), (std::vector<std::string>{"１２あ。いＡＢう", "いＡＢう"}));
}

TEST(ClickStr, GoesBackBeforeTheWaitLinepageAdds) {
  TextRun run(std::string(kFourLines) + "あ。い\nmov %2,1\nend\n*tg\nadd %1,1\nreturn",
              {.define = "linepage\nclickstr \"。\",0\ntextgosub *tg"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(1), 2);  // the clickstr wait, then linepage's page wait
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_EQ(run.run().displayedLines(), (std::vector<std::string>{"あ。い\\", "い\\"}));
}

// A line that goes on in the next one ('/') gets linepage's wait at the end of that one.
TEST(LinePage, ALineGoingOnInTheNextGetsItsWaitThere) {
  TextRun run(std::string(kFourLines) + "あ/\nい\nmov %2,1", {.define = "linepage", .input = "wait click 1 1\n"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_EQ(run.run().displayedLines(), (std::vector<std::string>{"あ/", "い\\"}));
}

// A clickstr wait that is passed over (click-page mode) hands nothing to the routine, so the
// rest of the line is shown once, now.
TEST(ClickStr, APassedOverWaitLeavesTextgosubAndTheLineAlone) {
  TextRun run(std::string(kFourLines) + "あ。いう\nmov %2,1\nend\n*tg\nadd %1,1\nreturn",
              {.define = "clickstr \"。\",0\ntextgosub *tg",
               .beforeStart = [](Engine& engine) { engine.text.clickPage = true; }});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(1), 0);
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_EQ(run.currentLog(), "あ。いう\n");
  EXPECT_EQ(run.run().displayedLines(), (std::vector<std::string>{"あ。いう"}));
}

// A string has no script text to go back to: the routine is called and the script goes on
// after `puttext`.
TEST(ClickStr, InPuttextHandsTheWaitToTextgosubWithoutMovingTheScript) {
  TextRun run(std::string(kFourLines) + "puttext \"あ。いう\"\nmov %2,1\nend\n*tg\nadd %1,1\nreturn",
              {.define = "clickstr \"。\",0\ntextgosub *tg"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.engine().variables.getNum(1), 1);
  EXPECT_EQ(run.engine().variables.getNum(2), 1);
  EXPECT_EQ(run.currentLog(), "あ。");
  EXPECT_EQ(run.run().displayedLines(), (std::vector<std::string>{"あ。いう"}));
}

// Characters after a page wait start the new page, and the end of their line breaks it.
TEST(PageWait, TextAfterItEndsItsLineWithABreak) {
  TextRun run(std::string(kFourLines) + "あ\\い\nう", {.input = "wait click 1 1\n"});
  ASSERT_EQ(run.error(), "");
  EXPECT_EQ(run.currentLog(), "い\nう\n");
  EXPECT_EQ(run.engine().text.line, 2);
}

}  // namespace
}  // namespace torvane::testing
