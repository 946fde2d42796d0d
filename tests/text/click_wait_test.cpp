// The click wait run in-process: the animated cursor and what it covers, auto mode, the skip
// key and the right-click subroutine.

#include "base/cp932.h"
#include "platform/headless/input_script.h"
#include "script/executor.h"
#include "support/in_process.h"
#include "support/picture_files.h"
#include "support/sound_fixtures.h"
#include "support/wake_up_counter.h"
#include "text/click_wait.h"
#include "text/text_log.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// An engine made ready for a click wait that the test calls directly, without the script running
// first. Tests that also need the script's commands run them through runExecutor, on the same
// engine.
struct ClickWaitRun {
  GameFolder game;
  InProcessRun run;
  uint32_t startTime = 0;

  ClickWaitRun(const std::string& input, const std::string& body = "", const std::string& define = "") {
    // The game's own click cursor: three 4 × 4 red cells (its black top-left pixel is the key).
    BmpOptions cursor;
    cursor.width = 12;
    cursor.height = 4;
    cursor.pixel = [](int x, int y) { return x == 0 && y == 0 ? 0x000000u : 0xFF0000u; };
    game.writeBytes("cursor0.bmp", bmpFile(cursor));
    game.writeScript("0.txt", gameScript(body, define));
    for (const char* voice : {"at.wav", "page.wav"}) game.writeBytes(voice, wavOfMilliseconds(50));
    run = prepareInProcess(game, std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input),
                                                                              platform::TimeLimit()));
    EXPECT_FALSE(run.error);
    script::resetGame(engine());
    // No display command has run to place a cursor, so its kind and position are filled in by
    // hand; the pixel checks below count from (100, 50).
    engine().waits.cursorKind = text::CursorKind::ClickWait;
    engine().waits.cursorX = 100;
    engine().waits.cursorY = 50;
  }
  Engine& engine() { return *run.engine; }

  // The click wait; the status it ended the run with, if any.
  std::optional<base::ExitStatus> wait(text::WaitKind kind = text::WaitKind::Click) {
    // Preparing the run may already have moved the virtual clock, so the time is taken here and
    // elapsed() covers the wait alone.
    startTime = engine().platform.milliseconds();
    try {
      text::clickWait(engine(), kind);
    } catch (const base::ProgramExit& exit) {
      // The end of a run arrives as an exception. Turned into a value, it lets a test tell a wait
      // that returned (no value) from one in which, say, the input ran out.
      return exit.status;
    }
    return std::nullopt;
  }
  uint32_t elapsed() { return engine().platform.milliseconds() - startTime; }
  std::array<uint8_t, 3> screenAt(int x, int y) {
    const uint8_t* pixel = engine().screenSurface.rowFromTop(y) + x * 3;
    return {pixel[0], pixel[1], pixel[2]};
  }
};

constexpr std::array<uint8_t, 3> kBlack{0, 0, 0};
// Bytes in the surface's own order, blue, green, red, as screenAt returns them.
constexpr std::array<uint8_t, 3> kRed{0, 0, 255};

TEST(ClickCursor, AppearsAfterItsFirstCellTimeAndIsTakenAwayAtTheEnd) {
  // Here the input runs out while the wait is still going on, so the cursor is left on the screen
  // to be looked at. The second run has the same timing but ends with a click, after which the
  // background must be back.
  ClickWaitRun shown("wait move 0 0\n+300 move 1 1\n");
  EXPECT_EQ(shown.wait(), base::ExitStatus::InputExhausted);
  // One pixel in from the cell's corner, because the corner itself is the transparent key. The
  // cell covers x 100 to 103, which makes 104 the first column beside it.
  EXPECT_EQ(shown.screenAt(101, 51), kRed);
  EXPECT_EQ(shown.screenAt(104, 51), kBlack) << "beside the cell";

  ClickWaitRun ended("wait move 0 0\n+300 click 1 1\n");
  EXPECT_EQ(ended.wait(), std::nullopt);
  EXPECT_EQ(ended.screenAt(101, 51), kBlack);
}

TEST(ClickCursor, ClickRightAfterAPageWaitShowsThePageCursorWhereItWas) {
  GameFolder game;
  // The page cursor: three blue 4 × 4 cells (black top-left pixel as the key).
  BmpOptions cursor;
  cursor.width = 12;
  cursor.height = 4;
  cursor.pixel = [](int x, int y) { return x == 0 && y == 0 ? 0x000000u : 0x0000FFu; };
  game.writeBytes("page.bmp", bmpFile(cursor));
  // The first click answers the page wait of the backslash. The two moves then hold `click` for
  // 300 ms, long enough for a cursor to appear, and the input ends before `mov` is reached.
  game.writeScript("0.txt", gameScript("setcursor 1,\":l/3,160,2;page.bmp\",0,0\nあい\\\nclick\nmov %1,1"));
  InProcessRun run = prepareInProcess(game, std::make_unique<platform::HeadlessPlatform>(
                                                platform::parseInputScript("wait click 1 1\nwait move 0 0\n+300 move 1 1\n"),
                                                platform::TimeLimit()));
  ASSERT_FALSE(run.error);
  playInProcess(run);
  EXPECT_EQ(run.status, base::ExitStatus::InputExhausted) << "the input ran out in `click`";
  const Engine& engine = *run.engine;
  EXPECT_EQ(engine.waits.cursorKind, text::CursorKind::PageWait);
  EXPECT_GT(engine.waits.cursorX, engine.text.textLeft) << "after the two characters";
  // The position is read from the engine, since it depends on the text drawn before; one pixel
  // further in avoids the transparent corner.
  const uint8_t* pixel = engine.screenSurface.rowFromTop(engine.waits.cursorY + 1) + (engine.waits.cursorX + 1) * 3;
  // Blue comes first in the surface's bytes, so this is the blue of page.bmp and not the red of
  // the game's own cursor.
  EXPECT_EQ((std::array<uint8_t, 3>{pixel[0], pixel[1], pixel[2]}), (std::array<uint8_t, 3>{255, 0, 0}));
}

TEST(ClickCursor, AMissingImageGivesABlankCursor) {
  ClickWaitRun run("wait move 0 0\n+300 move 1 1\n");
  // The constructor writes cursor0.bmp alone. The page cursor must hold an image all the same, and
  // drawing it must leave the black background as it was.
  EXPECT_TRUE(run.engine().waits.cursors[1].image.hasImage()) << "cursor1.bmp is missing";
  run.engine().waits.cursorKind = text::CursorKind::PageWait;
  EXPECT_EQ(run.wait(text::WaitKind::Page), base::ExitStatus::InputExhausted);
  EXPECT_EQ(run.screenAt(101, 51), kBlack);
}

TEST(ClickCursor, SetcursorAndAbssetcursorReplaceTheImages) {
  // The first number picks the cursor: 1 for the page wait, 0 for the click wait. Both commands
  // use the same picture, but the second gives no cell count, so it becomes a single cell, and its
  // offsets are absolute.
  ClickWaitRun run("", "setcursor 1,\":c/3,160,2;cursor0.bmp\",5,6\nabssetcursor 0,\":c;cursor0.bmp\",1,2\nend");
  try {
    script::runExecutor(run.engine(), script::Phase::Game);
  } catch (const base::ProgramExit& exit) {
    EXPECT_EQ(exit.status, base::ExitStatus::Normal);
  }
  const text::ClickCursor& page = run.engine().waits.cursors[1];
  EXPECT_EQ(page.specification, ":c/3,160,2;cursor0.bmp");
  EXPECT_EQ(page.image.cell_count, 3);
  EXPECT_EQ((std::array<int, 2>{page.offsetX, page.offsetY}), (std::array<int, 2>{5, 6}));
  EXPECT_TRUE(page.relative);
  const text::ClickCursor& click = run.engine().waits.cursors[0];
  EXPECT_EQ(click.image.cell_count, 1);
  EXPECT_EQ((std::array<int, 2>{click.offsetX, click.offsetY}), (std::array<int, 2>{1, 2}));
  EXPECT_FALSE(click.relative);
  // A new game brings the game's own cursors back.
  script::resetGame(run.engine());
  // An empty specification shows that the command's setting is gone; the click cursor is back to
  // three cells from the one cell set above.
  EXPECT_TRUE(run.engine().waits.cursors[1].specification.empty());
  EXPECT_EQ(run.engine().waits.cursors[0].image.cell_count, 3);
  EXPECT_TRUE(run.engine().waits.cursors[0].relative);
}

TEST(ClickWait, SleepsUntilTheNextThingThatCanHappen) {
  struct Case {
    const char* name;
    bool engineTimer;
    int mostWakeUps;  // for up to two seconds of waiting
  };
  // The limits come to 202 sleeps with the timer and 16 without. A wait that slept for each 2 ms
  // turn would need about 1000 and fail both.
  for (const Case& test : {Case{"engine_timer_ticks_every_10_ms", true, 2000 / 10 + 2},
                           Case{"cursor_cells_every_160_ms_and_the_global_save", false, 2000 / 160 + 4}}) {
    SCOPED_TRACE(test.name);
    // Used for its game folder, which holds the cursor and the script; the engine under test is a
    // second one, prepared below on the counting platform.
    ClickWaitRun wait("");
    auto platform = std::make_unique<WakeUpCounter>(platform::parseInputScript("+2000 click 5 5"), platform::TimeLimit());
    // The reference is taken before the platform is moved into the run, which has to stay alive as
    // long as the counter is read.
    WakeUpCounter& counter = *platform;
    GameFolder& game = wait.game;
    InProcessRun run = prepareInProcess(game, std::move(platform));
    Engine& engine = *run.engine;
    script::resetGame(engine);
    engine.waits.cursorKind = text::CursorKind::ClickWait;
    engine.loop.engineTimer.running = test.engineTimer;
    engine.loop.engineTimer.lastTick = engine.platform.milliseconds();
    const uint32_t start = engine.platform.milliseconds();
    // Sleeps made while the run was prepared do not belong to the wait.
    counter.wakeUps = 0;
    text::clickWait(engine, text::WaitKind::Click);
    // The click comes 2000 ms into the run, on the first 2 ms turn that reaches it; the move, the
    // press and the release then take a turn each.
    const uint32_t end = engine.platform.milliseconds();
    // The wait takes whole turns of 2 ms. An odd start puts those turns on odd milliseconds, which
    // is why the end may be 2004 or 2005.
    EXPECT_EQ((end - start) % 2, 0u);
    EXPECT_GE(end, 2004u);
    EXPECT_LT(end, 2006u);
    EXPECT_LE(counter.wakeUps, test.mostWakeUps);
  }
}

TEST(ClickWait, PlaysTheClickVoiceOfItsKind) {
  ClickWaitRun run("wait click 1 1\nwait click 1 1\n", "", "clickvoice \"at.wav\",\"page.wav\"");
  EXPECT_EQ(run.wait(text::WaitKind::Click), std::nullopt);
  EXPECT_EQ(run.engine().sound.music.waveFile, "at.wav");
  EXPECT_EQ(run.wait(text::WaitKind::Page), std::nullopt);
  EXPECT_EQ(run.engine().sound.music.waveFile, "page.wav");
  // The count runs on over both waits, so 2 means one start for each voice.
  EXPECT_EQ(channelView(run.engine(), sound::kWaveChannel).starts, 2);
}

TEST(ClickWait, EndsAtOnceWithoutAVoiceWhileTheSkipKeyIsHeld) {
  ClickWaitRun run("+0 keydown Control\n", "", "clickvoice \"at.wav\",\"page.wav\"");
  EXPECT_EQ(run.wait(), std::nullopt);
  // The key press is due at once, so the wait has to see it before it sleeps; a single turn would
  // already move the clock.
  EXPECT_EQ(run.elapsed(), 0u);
  EXPECT_EQ(channelView(run.engine(), sound::kWaveChannel).starts, 0);
}

TEST(ClickWait, AutoModeEndsItAfterItsTimeOrTheTimePerCharacter) {
  struct Case {
    int autoModeTime;
    uint32_t expected;  // with three characters on the last line
  };
  // A negative time is counted per character, so -100 with three characters gives 300 ms. A
  // positive time is the whole wait whatever the line's length, and 0 ends it without a delay.
  for (Case test : {Case{-100, 300}, Case{250, 250}, Case{0, 0}}) {
    ClickWaitRun run("");
    run.engine().script.autoMode = true;
    run.engine().text.autoModeTime = test.autoModeTime;
    run.engine().waits.lastLineChars = 3;
    EXPECT_EQ(run.wait(), std::nullopt);
    EXPECT_GE(run.elapsed(), test.expected) << test.autoModeTime;
    // The clock moves in turns, so the end may come slightly late; 4 ms leaves room for two of
    // them.
    EXPECT_LE(run.elapsed(), test.expected + 4) << test.autoModeTime;
  }
}

// Stands for the player choosing AUTO from the menu once the click wait has begun: the window
// procedure sets the flag between two turns of the wait.
class AutoModeOnInTheWait : public platform::HeadlessPlatform {
 public:
  AutoModeOnInTheWait() : HeadlessPlatform({}, platform::TimeLimit(60000)) {}
  void pollMessages(platform::MessageQueue& queue, bool playerWaiting, bool waitEndsByItself) override {
    // The first poll that waits for the player sets the flag and returns without asking the base
    // class, whose empty input would end the run there. Later polls go through, and by then the
    // wait has to have noticed auto mode.
    if (playerWaiting && engine && !engine->script.autoMode) {
      engine->script.autoMode = true;
      return;
    }
    HeadlessPlatform::pollMessages(queue, playerWaiting, waitEndsByItself);
  }
  // Null until the test fills it in, because the platform has to exist before the engine does;
  // polls made during preparation go straight to the base class.
  Engine* engine = nullptr;
};

TEST(ClickWait, AutoModeSwitchedOnInTheWaitEndsItWithoutInput) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  auto platform = std::make_unique<AutoModeOnInTheWait>();
  AutoModeOnInTheWait& autoMenu = *platform;
  InProcessRun run = prepareInProcess(game, std::move(platform));
  autoMenu.engine = run.engine.get();
  run.engine->text.autoModeTime = 200;
  std::optional<base::ExitStatus> ended;
  try {
    text::clickWait(*run.engine, text::WaitKind::Click);
  } catch (const base::ProgramExit& exit) {
    ended = exit.status;
  }
  EXPECT_EQ(ended, std::nullopt);  // not the input running out while the player was waited for
  EXPECT_TRUE(run.engine->script.autoMode);
}

TEST(ClickWait, AClickThatEndsAutoModeLeavesAWaitForThePlayer) {
  GameFolder game;
  game.writeScript("0.txt", gameScript(""));
  // The first click (about 500 ms into the wait: the start spent the rest) only ends auto mode;
  // the second, given when the player is waited for, ends the wait.
  InProcessRun run = prepareInProcess(
      game, std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript("+1000 click 1 1\nwait click 2 2\n"),
                                                        platform::TimeLimit(60000)));
  run.engine->script.autoMode = true;
  run.engine->text.autoModeTime = 5000;
  const uint32_t start = run.engine->platform.milliseconds();
  std::optional<base::ExitStatus> ended;
  try {
    text::clickWait(*run.engine, text::WaitKind::Click);
  } catch (const base::ProgramExit& exit) {
    ended = exit.status;
  }
  EXPECT_EQ(ended, std::nullopt);
  EXPECT_FALSE(run.engine->script.autoMode);
  EXPECT_LT(run.engine->platform.milliseconds() - start, 5000u);  // the click ended it, not the auto-mode time
  // The clicks are at different places, so 2 shows that the second one was delivered; 1 would mean
  // that the first had ended the wait as well.
  EXPECT_EQ(run.engine->host.clickX, 2);
}

TEST(ClickWait, ARightClickOrEscapeCallsTheRgosubSubroutine) {
  for (const char* input : {"wait rclick 1 1\n", "wait key Escape\n"}) {
    // Returning from the subroutine shows the interrupted wait again, which the click ends.
    ClickWaitRun run(std::string(input) + "wait click 1 1\n", "mov %1,1\nend\n*menu\nmov %2,1\nreturn",
                     "rgosub *menu");
    EXPECT_EQ(run.wait(), std::nullopt) << input;
    // The wait returns with the subroutine entered but not yet run. The executor then sets %2
    // inside it, `return` repeats the wait, the left click ends that, and %1 shows that the script
    // went on.
    EXPECT_TRUE(run.engine().subroutines.subroutineEntered) << input;
    try {
      script::runExecutor(run.engine(), script::Phase::Game);
    } catch (const base::ProgramExit& exit) {
      EXPECT_EQ(exit.status, base::ExitStatus::Normal) << input;
    }
    EXPECT_EQ(run.engine().variables.getNum(2), 1) << input;
    EXPECT_EQ(run.engine().variables.getNum(1), 1) << input;
  }
}

TEST(ClickWait, ARightClickOpensTheLookbackAfterRlookback) {
  ClickWaitRun run("wait rclick 1 1\n", "", "rlookback");
  // No text has been displayed, so one finished page is put into the log by hand for the lookback
  // to show.
  text::logCharacter(run.engine(), base::sjis("あ").c_str());
  text::commitLogPage(run.engine());
  EXPECT_EQ(run.wait(), base::ExitStatus::InputExhausted);
  EXPECT_TRUE(run.engine().log.textHiddenForLookback) << "the input ran out inside the lookback screen";
}

TEST(ClickWait, ARightClickDoesNothingInTheDefaultMode) {
  // No right-click command is defined here. The left click is what ends the wait; with the right
  // click alone the input would run out.
  ClickWaitRun run("wait rclick 1 1\nwait click 1 1\n");
  EXPECT_EQ(run.wait(), std::nullopt);
  EXPECT_FALSE(run.engine().subroutines.subroutineEntered);
}

}  // namespace
}  // namespace torvane::testing
