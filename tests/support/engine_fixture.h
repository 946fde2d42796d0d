#pragma once
// An Engine on the headless platform over a test game folder, run in-process so that tests can
// inspect its state directly.

#include "host/engine.h"
#include "script/error.h"
#include "platform/headless/headless_platform.h"
#include "support/game_folder.h"

#include <memory>
#include <optional>
#include <string>

namespace torvane::testing {

struct InProcessRun {
  std::unique_ptr<platform::HeadlessPlatform> platform;
  std::unique_ptr<Engine> engine;
  int status = -1;
  std::optional<script::ScriptError> error;
};

// Initialises the engine and plays until the game ends; `input` is an input script.
InProcessRun runInProcess(const GameFolder& game, const std::string& input = "");

// Builds the engine and loads the script and labels only, without running anything.
InProcessRun loadInProcess(const GameFolder& game);

}  // namespace torvane::testing
