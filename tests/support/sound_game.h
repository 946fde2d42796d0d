#pragma once
// A game folder with sound files, played in-process on the virtual clock.

#include "base/cp932.h"
#include "base/file_bytes.h"
#include "sound/mixer.h"
#include "sound/players.h"
#include "support/in_process.h"
#include "support/script_cases.h"
#include "support/sound_fixtures.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane::testing {

// The bytes of a sound fixture committed in tests/sound/fixtures.
inline std::string soundFixture(const std::string& name) {
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(std::filesystem::path(TORVANE_SOUND_FIXTURES) / name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class SoundGame {
 public:
  void file(const std::string& name, const std::string& bytes) { game.writeBytes(name, bytes); }

  // Plays `body` from *start to its end (an `end` is added); `capture` collects the mixed output.
  InProcessRun& play(const std::string& body, const std::string& define = "", const std::string& input = "") {
    game.writeScript("0.txt", gameScript(body + "\nend", define));
    auto platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input),
                                                                 platform::TimeLimit(600000));
    if (capture) platform->captureAudio(&captured);
    run = prepareInProcess(game, std::move(platform));
    if (beforeStart && !run.error) beforeStart(*run.engine);
    playInProcess(run);
    return run;
  }

  Engine& engine() { return *run.engine; }
  int num(int variable) { return run.engine->variables.getNum(variable); }
  // "TITLE: MESSAGE" of the error that ended the run, or empty.
  std::string error() const {
    return run.error ? base::sjisToUtf8(run.error->title) + ": " + base::sjisToUtf8(run.error->message) : "";
  }
  void advance(int milliseconds) { run.platform->advanceClock(static_cast<uint64_t>(milliseconds)); }
  ChannelView channel(int number) { return channelView(*run.engine, number); }

  GameFolder game;
  InProcessRun run;
  bool capture = false;
  std::vector<int16_t> captured;
  std::function<void(Engine&)> beforeStart;
};

}  // namespace torvane::testing
