/*
 * Brings the engine from nothing to a running game and keeps it running. The first start and each
 * later restart share one sequence: reset state, load the script, build the surfaces, run the
 * define phase, then show the window. The game loop then alternates between resetting the game and
 * executing the script, and goes through that sequence again when engineRestart is set. It has no
 * normal return: an exception, such as the ProgramExit thrown on quitting, carries control back to
 * the caller.
 */
#include "host/startup.h"

#include "base/cp932.h"
#include "base/exit_status.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "host/display_mode.h"
#include "engine/engine.h"
#include "host/menu_bar.h"
#include "loop/message_pump.h"
#include "host/quick_keys.h"
#include "host/window_proc.h"
#include "save/persistent.h"
#include "save/save_files.h"
#include "script/error.h"
#include "script/executor.h"
#include "script/labels.h"
#include "script/loader.h"
#include "text/text_log.h"
#include "ui/system_menu.h"

#include <fstream>
#include <utility>

namespace torvane::host {

using base::sjis;

namespace {

void readConfigFile(Engine& engine) {
  auto path = engine.files.find("config.txt");
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first nine characters count, so a carriage return kept by the binary read does no
    // harm; a shorter line never matches.
    if (line.compare(0, 9, "cdfadeoff") == 0) engine.sound.cd.fadeOff = true;
  }
}

void setEngineStartValues(Engine& engine) {
  engine.subroutines = {};
  engine.errors = {};
  // The *define block registers the archives and fonts again.
  engine.archive = archive::ArchiveSet{};
  engine.fonts = text::FontSettings{};
  engine.sound.soundPressPlugins.clear();
  save::setSaveEngineStartValues(engine);
  graphics::setEngineStartValues(engine);
  ui::setMenuEngineStartValues(engine);
  engine.variables.clearArrays();
  engine.variables.clearLimits();
  engine.variables.numAliases.clear();
  engine.variables.strAliases.clear();
  engine.script.labels.clear();
  engine.script.labelIndex.clear();
  engine.host.clearClicks();
  if (engine.host.customCursor) {
    engine.host.customCursor = false;
    engine.platform.setStandardCursor();
  }
  // The displayed lines are taken out and put back because replacing the whole text state would
  // otherwise drop them.
  std::vector<std::string> displayed = std::move(engine.text.displayedLines);
  engine.text = {};
  engine.waits = {};
  engine.log = {};
  engine.text.displayedLines = std::move(displayed);
}

void loadScript(Engine& engine) {
  script::ScriptState& script = engine.script;
  script::loadScriptText(engine.files, script);
  script.cursor = 0;
  script::ScriptHeader header = script::readScriptHeader(script.buffer);
  // Without a mode line the size already in the script state stays, and the window is not resized.
  if (header.modeLine) {
    script.screenWidth = header.screenWidth;
    script.screenHeight = header.screenHeight;
    engine.platform.resizeWindow(script.screenWidth, script.screenHeight);
  }
  if (header.setsGlobalBorder) {
    // The store has 4096 variables of each kind; a border beyond it cannot be meant.
    if (header.globalBorder < 0 || header.globalBorder > script::kVariableCount)
      script::scriptError(sjis("グローバル変数の境界が範囲外です（指定値" + std::to_string(header.globalBorder) +
                               "、範囲0～4096）"),
                          sjis("エラー"));
    // Both ends of the range pass the check above, 0 as well as kVariableCount.
    script.globalBorder = static_cast<int>(header.globalBorder);
  }
}

void initialise(Engine& engine, save::Initialisation initialisation);

}  // namespace

void initialiseEngine(Engine& engine) {
  readConfigFile(engine);
  engine.host.debugMode = engine.files.exists("debug.314");
  engine.script.engineRestart = false;
  initialise(engine, save::Initialisation::First);
}

void reinitialiseEngine(Engine& engine) { initialise(engine, save::Initialisation::Again); }

namespace {

// The order matters: loadScript settles the screen size before the surfaces are created, and the
// labels are scanned before the define phase executes.
void initialise(Engine& engine, save::Initialisation initialisation) {
  save::loadEnvironmentFolder(engine);
  setEngineStartValues(engine);
  engine.random.seed(engine.platform.milliseconds());
  loadScript(engine);
  graphics::setSceneStartValues(engine);
  graphics::createScreenSurfaces(engine);
  text::loadLookbackButtons(engine);
  save::loadGlobals(engine, initialisation);
  // Cleared on a restart too, or gameLoop would skip its inner loop and initialise again without
  // playing.
  engine.script.engineRestart = false;
  script::scanLabels(engine);
  enumerateStandardFonts(engine);
  script::runExecutor(engine, script::Phase::Define);
  save::loadNameLogs(engine);
  save::loadEnvironment(engine);
  save::removeStaleTemporaries(engine);
  // The kept placement is used up by the first showing, so a restart leaves the window where the
  // player has moved it.
  if (engine.host.placementAtShow) {
    engine.platform.setWindowPlacement(*engine.host.placementAtShow);
    engine.host.placementAtShow.reset();
  }
  engine.platform.showWindow();
  engine.host.shownOnce = true;
  if (engine.host.fullScreenAtShow) {
    engine.host.fullScreenAtShow = false;
    enterFullScreen(engine);
  }
  presentScreen(engine);
  engine.platform.sleep(500);
  loop::startEngineTimer(engine);
}

}  // namespace

void gameLoop(Engine& engine) {
  for (;;) {
    while (!engine.script.engineRestart) {
      script::resetGame(engine);
      // The exchange clears the request as it reads it: only the first pass resumes, and later
      // passes play from the reset state.
      if (std::exchange(engine.host.resumeAtStart, false)) resumeAtGameStart(engine);
      engine.platform.sleep(5);
      script::runExecutor(engine, script::Phase::Game);
      if (engine.script.quitting) throw base::ProgramExit{base::ExitStatus::Normal};
    }
    // In full screen the window stays up during the restart.
    if (!engine.host.fullScreen) engine.platform.hideWindow();
    loop::stopEngineTimer(engine);
    // The re-initialisation reads the read flags and name logs again: they must be the newest.
    save::saveGlobalData(engine);
    reinitialiseEngine(engine);
  }
}

}  // namespace torvane::host
