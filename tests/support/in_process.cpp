/*
 * Runs a game in the test process in two stages, preparation and play, so that a test can change
 * the engine between them. Each stage goes through runStep(), which turns the exceptions that end
 * a game into the run's status and error. The run owns both platform and engine, and its text
 * accessors convert the engine's Shift-JIS to UTF-8.
 */
#include "support/in_process.h"

#include "base/cp932.h"
#include "host/startup.h"
#include "script/labels.h"
#include "script/loader.h"

namespace torvane::testing {

std::string InProcessRun::str(int number) const { return base::sjisToUtf8(engine->variables.getStr(number)); }

std::vector<std::string> InProcessRun::displayedLines() const {
  std::vector<std::string> lines;
  for (const std::string& line : engine->text.displayedLines) lines.push_back(base::sjisToUtf8(line));
  return lines;
}

namespace {

// Other exception types pass through to the test. A step that returns normally leaves the status
// as it was.
template <typename Step>
void runStep(InProcessRun& run, Step step) {
  try {
    step();
  } catch (const base::ProgramExit& exit) {
    run.status = exit.status;
  } catch (const script::ScriptError& error) {
    run.status = base::ExitStatus::ScriptError;
    run.error = error;
  }
}

}  // namespace

InProcessRun prepareInProcess(const GameFolder& game, std::unique_ptr<platform::HeadlessPlatform> platform) {
  InProcessRun run;
  // A platform passed in is moved into the run, which keeps it alive for the engine.
  run.platform = platform ? std::move(platform)
                          : std::make_unique<platform::HeadlessPlatform>(std::vector<platform::InputEvent>{},
                                                                         platform::TimeLimit());
  run.engine = std::make_unique<Engine>(*run.platform, game.path());
  // The window takes its size from the engine's script state as it stands before initialisation,
  // so the engine has to be built first.
  run.platform->createWindow(run.engine->script.screenWidth, run.engine->script.screenHeight);
  runStep(run, [&] { host::initialiseEngine(*run.engine); });
  return run;
}

void playInProcess(InProcessRun& run) {
  // A script error from the preparation stays as the result of the run, and the game loop is not
  // entered.
  if (run.error) return;
  runStep(run, [&] { host::gameLoop(*run.engine); });
}

InProcessRun loadInProcess(const GameFolder& game) {
  InProcessRun run;
  run.platform = std::make_unique<platform::HeadlessPlatform>(std::vector<platform::InputEvent>{}, platform::TimeLimit());
  run.engine = std::make_unique<Engine>(*run.platform, game.path());
  // No window is made and the engine isn't initialised, so only the script text and labels are
  // there to inspect.
  runStep(run, [&] {
    script::loadScriptText(run.engine->files, run.engine->script);
    script::scanLabels(*run.engine);
  });
  return run;
}

InProcessRun runInProcess(const GameFolder& game, std::unique_ptr<platform::HeadlessPlatform> platform) {
  InProcessRun run = prepareInProcess(game, std::move(platform));
  playInProcess(run);
  return run;
}

}  // namespace torvane::testing
