/*
 * Builds a headless engine over a game folder and either plays it to its end or stops once the
 * script and labels are loaded. Both paths go through makeEngine(), and the returned run owns the
 * platform and the engine, so a test can inspect them afterwards.
 */
#include "support/engine_fixture.h"

#include "base/exit_status.h"
#include "host/startup.h"
#include "script/labels.h"
#include "script/loader.h"

namespace torvane::testing {

namespace {

InProcessRun makeEngine(const GameFolder& game, const std::string& input) {
  InProcessRun run;
  run.platform = std::make_unique<platform::HeadlessPlatform>(platform::parseInputScript(input), platform::TimeLimit());
  run.engine = std::make_unique<Engine>(*run.platform, game.path());
  run.engine->host.tempFolder = game.path();
  run.platform->createWindow(640, 480);
  return run;
}

}  // namespace

InProcessRun runInProcess(const GameFolder& game, const std::string& input) {
  InProcessRun run = makeEngine(game, input);
  // A loop that simply returns leaves the status at -1. A program exit stores its own code, and a
  // script error stores 1 along with the error.
  try {
    host::initialiseEngine(*run.engine);
    host::gameLoop(*run.engine);
  } catch (const base::ProgramExit& exit) {
    run.status = static_cast<int>(exit.status);
  } catch (const script::ScriptError& error) {
    run.error = error;
    run.status = 1;
  }
  return run;
}

InProcessRun loadInProcess(const GameFolder& game) {
  InProcessRun run = makeEngine(game, "");
  // The labels are scanned from the loaded text, so this order matters. Errors are not caught here
  // and reach the test.
  script::loadScriptText(run.engine->files, run.engine->script);
  script::scanLabels(*run.engine);
  return run;
}

}  // namespace torvane::testing
