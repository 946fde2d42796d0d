// Waits sleep through the turns in which nothing can happen and still end at the same virtual
// times; the 10 ms engine timer wakes them only while its tick has work, and keeps its ticks on
// the times they would have had if it had woken them all along.

#include "host/display_mode.h"
#include "host/player_comforts.h"
#include "support/in_process.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"
#include "support/wake_up_counter.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

struct TimedRun {
  uint32_t lastTick = 0;
  uint32_t endTime = 0;
  int fadeTime = 0;  // how long the music's fade-out held the script
  int wakeUps = 0;
};

// Waits that start on odd and even milliseconds, so that their 2 ms turns fall on both grids,
// then a fade-out whose end the timer's ticks decide. `before` runs first: with a sound that
// plays all along, the timer has work from the start.
TimedRun runWaits(const std::string& before, bool fade = true) {
  GameFolder game;
  game.writeBytes("long.wav", wavOfMilliseconds(4000));
  game.writeBytes("m.wav", wavOfMilliseconds(3000));
  const std::string body = before + "wait 33\nwait 7\ndelay 21\nresettimer\nwaittimer 55\nclick\nwait 3\n" +
                           (fade ? "bgmfadeout 300\nbgm \"m.wav\"\nresettimer\nbgmstop\ngettimer %1\nwait 17\n" : "") +
                           "end";
  game.writeScript("0.txt", gameScript(body, ""));
  auto platform = std::make_unique<WakeUpCounter>(platform::parseInputScript("+801 click 3 3\n"), platform::TimeLimit());
  WakeUpCounter& counter = *platform;
  InProcessRun run = prepareInProcess(game, std::move(platform));
  EXPECT_FALSE(run.error);
  playInProcess(run);
  EXPECT_FALSE(run.error);
  Engine& engine = *run.engine;
  return {engine.loop.engineTimer.lastTick, engine.platform.milliseconds(), engine.variables.getNum(1),
          counter.wakeUps};
}

// When a wait in full screen hides the resting pointer, counted from the engine's start.
std::optional<uint32_t> pointerHiddenAfter(const std::string& before) {
  GameFolder game;
  game.writeBytes("long.wav", wavOfMilliseconds(8000));
  game.writeScript("0.txt", gameScript(before + "wait 7\nwait 4111\nend", ""));
  auto platform = std::make_unique<WakeUpCounter>(std::vector<platform::InputEvent>{}, platform::TimeLimit());
  WakeUpCounter& counter = *platform;
  InProcessRun run = prepareInProcess(game, std::move(platform));
  EXPECT_FALSE(run.error);
  host::enterFullScreen(*run.engine);
  playInProcess(run);
  EXPECT_FALSE(run.error);
  return counter.hiddenAt;
}

TEST(EngineTimer, HidesTheRestingPointerOnTheTickItWouldHaveWithWorkAllAlong) {
  const std::optional<uint32_t> busy = pointerHiddenAfter("dwave 5,\"long.wav\"\n");
  const std::optional<uint32_t> idle = pointerHiddenAfter("");
  ASSERT_TRUE(busy.has_value());
  EXPECT_EQ(idle, busy);
  EXPECT_GE(*busy, host::kPointerRestMs);
}

TEST(EngineTimer, TicksFallOnTheSameTimesWhetherOrNotTheyHadWork) {
  // A silent channel that plays throughout gives the tick work (it releases the sound at its end).
  const TimedRun busy = runWaits("dwave 5,\"long.wav\"\n");
  const TimedRun idle = runWaits("");
  EXPECT_EQ(idle.lastTick, busy.lastTick);
  EXPECT_EQ(idle.endTime, busy.endTime);
  EXPECT_EQ(idle.fadeTime, busy.fadeTime);
  EXPECT_GE(idle.fadeTime, 300);
  const int idleWakeUps = runWaits("", false).wakeUps;
  const int busyWakeUps = runWaits("dwave 5,\"long.wav\"\n", false).wakeUps;
  EXPECT_LT(idleWakeUps, busyWakeUps / 2) << "a timer without work wakes no wait";
}

TEST(EngineTimer, MusicTheMixerRepeatsByItselfGivesTheTickNoWork) {
  const TimedRun idle = runWaits("", false);
  const TimedRun looping = runWaits("bgm \"m.wav\"\n", false);
  const TimedRun busy = runWaits("dwave 5,\"long.wav\"\n", false);
  EXPECT_EQ(looping.lastTick, idle.lastTick);
  EXPECT_EQ(looping.endTime, idle.endTime);
  EXPECT_LT(looping.wakeUps, busy.wakeUps / 2);
}

// Each wait of the script ends on the millisecond it ended on when every wait turned every 2 ms
// (3 ms for the text field's turns), while the window would wake only a few times.
TEST(SleepingWaits, EndAtTheTimesOfTheirTurns) {
  GameFolder game;
  const std::string body =
      "wait 3\nresettimer\ntextspeed 40\nあいうえお\ngettimer %1\nwait 1\n"
      "resettimer\nbtndef clear\nbtntime 300\nbtnwait %2\ngettimer %3\n"
      "resettimer\nbtntime 5000\nbtnwait %4\ngettimer %5\n"
      "resettimer\ntextfield $1,10,10,200,40,16,16,0\ngettimer %6\nwait 7\n"
      "resettimer\ntextspeed 33\nかきくけこさしすせそ\ngettimer %7\nend";
  game.writeScript("0.txt", gameScript(body, ""));
  auto platform = std::make_unique<WakeUpCounter>(
      platform::parseInputScript("+1500 click 5 5\n+777 type abc\n+1111 click 3 3\n"), platform::TimeLimit());
  WakeUpCounter& counter = *platform;
  InProcessRun run = prepareInProcess(game, std::move(platform));
  ASSERT_FALSE(run.error);
  const uint32_t start = run.engine->platform.milliseconds();
  counter.wakeUps = 0;
  playInProcess(run);
  ASSERT_FALSE(run.error);
  const auto num = [&](int variable) { return run.engine->variables.getNum(variable); };
  EXPECT_EQ(num(1), 200) << "five characters at 40 ms";
  EXPECT_EQ(num(2), -2) << "the button wait's time-out";
  EXPECT_EQ(num(3), 302);
  EXPECT_EQ(num(4), 0) << "a click on no button";
  EXPECT_EQ(num(5), 492);
  EXPECT_EQ(run.str(1), "abc");
  EXPECT_EQ(num(6), 783) << "the text field on its 3 ms turns";
  EXPECT_EQ(num(7), 340) << "ten characters at 33 ms, each ending on a 2 ms turn";
  const uint32_t elapsed = run.engine->platform.milliseconds() - start;
  EXPECT_LT(counter.wakeUps, static_cast<int>(elapsed / 2 / 8)) << "waits sleep to their next deadline";
}

}  // namespace
}  // namespace torvane::testing
