// The 10 ms engine timer wakes the waits only while its tick has work, and keeps its ticks on
// the times they would have had if it had woken them all along.

#include "support/in_process.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

namespace torvane::testing {
namespace {

// Counts the sleeps of the waits: the times a real window would wake up.
class WakeUpCounter : public platform::HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void sleep(uint32_t milliseconds) override {
    ++wakeUps;
    HeadlessPlatform::sleep(milliseconds);
  }
  void waitForInput(uint32_t milliseconds) override {
    ++wakeUps;
    HeadlessPlatform::sleep(milliseconds);
  }
  int wakeUps = 0;
};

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
  return {engine.host.engineTimer.lastTick, engine.platform.milliseconds(), engine.variables.getNum(1),
          counter.wakeUps};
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

}  // namespace
}  // namespace torvane::testing
