// The bundled demo played with Control held from the title on: the skip key passes its text, its
// click waits and its pauses (`delay`, `!d`) at once, so the story stands at the choice long
// before the shortest pause could have run its time. Positions and times come from the demo's
// own script.

#include "support/game_folder.h"
#include "support/game_script.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace torvane::testing {
namespace {

namespace fs = std::filesystem;

const GameScript& demoScript() {
  static const GameScript script(fs::path(TORVANE_DEMO_FOLDER) / "0.txt");
  return script;
}

// A click a few pixels into the title's first button, "はじめる" (custom choice 0).
std::string startClick() {
  const std::vector<std::string> button = demoScript().argumentsStartingWith("cselbtn", "0");
  EXPECT_EQ(button.size(), 4u) << "the title's first button";
  if (button.size() != 4) return "";
  return "wait click " + std::to_string(std::stoi(button[2]) + 8) + " " + std::to_string(std::stoi(button[3]) + 8) +
         "\n";
}

// The demo's script with the time from the start of the story to its choice put in %150, and,
// `withoutPauses`, with its `delay` statements and the `!d` of its text taken out.
std::string timedScript(bool withoutPauses) {
  std::string script;
  for (const std::string& line : demoScript().lines()) {
    std::string kept = line;
    if (withoutPauses && kept.rfind("delay ", 0) == 0) continue;
    if (withoutPauses)
      for (size_t at = kept.find("!d"); at != std::string::npos; at = kept.find("!d", at)) {
        size_t digits = at + 2;
        while (digits < kept.size() && std::isdigit(static_cast<unsigned char>(kept[digits]))) ++digits;
        kept.erase(at, digits - at);
      }
    if (kept.rfind("select ", 0) == 0) script += "gettimer %150\n";
    script += kept + "\n";
    if (kept == "*story") script += "resettimer\n";
  }
  return script;
}

struct TimedRun {
  RunResult result;
  int millisecondsToTheChoice = -1;
};

TimedRun playWithControlHeld(bool withoutPauses) {
  GameFolder game;
  fs::copy(TORVANE_DEMO_FOLDER, game.path(), fs::copy_options::recursive);
  game.writeScript("0.txt", timedScript(withoutPauses));
  TimedRun run;
  run.result = runHeadless(game, {.input = startClick() + "+0 keydown Control\n", .killAfterSeconds = 120});
  auto dump = run.result.dump();
  if (dump.count("%150")) run.millisecondsToTheChoice = std::stoi(dump["%150"]);
  return run;
}

TEST(DemoWithControlHeld, ItsPausesTakeNoTimeOnTheWayToTheChoice) {
  const std::vector<int> delays = demoScript().delays();
  ASSERT_FALSE(delays.empty()) << "the demo pauses with delay or !d";
  // The choice is the first wait the skip key does not pass: the input runs out there.
  TimedRun paused = playWithControlHeld(false);
  ASSERT_EQ(paused.result.status, 4) << paused.result.standardError;
  TimedRun unpaused = playWithControlHeld(true);
  ASSERT_EQ(unpaused.result.status, 4) << unpaused.result.standardError;
  ASSERT_GE(unpaused.millisecondsToTheChoice, 0);
  // Each pause ends after one turn of its wait.
  EXPECT_LE(paused.millisecondsToTheChoice - unpaused.millisecondsToTheChoice, 4 * static_cast<int>(delays.size()))
      << paused.millisecondsToTheChoice << " ms with the pauses, " << unpaused.millisecondsToTheChoice << " without";
}

}  // namespace
}  // namespace torvane::testing
