#pragma once
// Runs a game folder inside the test process on a headless platform, so that a test can look
// at the engine's state afterwards.

#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "script/error.h"
#include "support/game_folder.h"

#include <memory>
#include <optional>

namespace torvane::testing {

struct InProcessRun {
  std::unique_ptr<platform::HeadlessPlatform> platform;
  std::unique_ptr<Engine> engine;
  base::ExitStatus status = base::ExitStatus::Normal;
  std::optional<script::ScriptError> error;  // set when the run ended with a script error

  // A Shift-JIS variable or display line as UTF-8.
  std::string str(int number) const;
  std::vector<std::string> displayedLines() const;
};

// Initialises the engine (the *define block has run); `platform` defaults to a headless one
// without input.
InProcessRun prepareInProcess(const GameFolder& game, std::unique_ptr<platform::HeadlessPlatform> platform = nullptr);
// Plays the prepared game from *start until it ends.
void playInProcess(InProcessRun& run);
// Builds the engine and loads the script and its labels only, running nothing.
InProcessRun loadInProcess(const GameFolder& game);
// Both.
InProcessRun runInProcess(const GameFolder& game, std::unique_ptr<platform::HeadlessPlatform> platform = nullptr);

}  // namespace torvane::testing
