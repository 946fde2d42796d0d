#include "host/run.h"

#include "base/cp932.h"
#include "check/script_check.h"
#include "base/file_bytes.h"
#include "base/exit_status.h"
#include "graphics/png_writer.h"
#include "host/dumps.h"
#include "engine/engine.h"
#include "host/options.h"
#include "host/process.h"
#include "host/startup.h"
#include "host/window_memory.h"
#include "host/menu_bar.h"
#include "loop/menu_ids.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/stop_signals.h"
#include "plugin/layers.h"
#include "save/persistent.h"
#include "save/quick_save.h"
#include "save/save_game.h"
#include "save/save_state.h"
#include "script/error.h"
#include "script/error_report.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>

namespace torvane::host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = "torvane " TORVANE_VERSION;

std::vector<platform::InputEvent> readInput(const Options& options) {
  if (!options.inputFile) return {};
  std::string failure;
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(*options.inputFile, &failure);
  if (!bytes) throw OptionsError{failure};
  std::string text(bytes->begin(), bytes->end());
  try {
    return platform::parseInputScript(text);
  } catch (const platform::InputScriptError& error) {
    throw OptionsError{options.inputFile->string() + ": " + error.what()};
  }
}

std::unique_ptr<platform::Platform> makePlatform(const Options& options) {
  platform::TimeLimit timeLimit(options.timeLimit);
  if (options.headless) return std::make_unique<platform::HeadlessPlatform>(readInput(options), timeLimit);
  return std::make_unique<platform::SdlPlatform>(timeLimit);
}

// The error routine's report: on stderr always, in a message box when there is a window.
void reportScriptError(Engine& engine, const script::ScriptError& error) {
  script::ErrorReport report = script::composeErrorReport(engine.script, engine.files);
  std::string title = base::sjisToUtf8(error.title);
  std::string message = base::sjisToUtf8(error.message);
  std::string rest = base::sjisToUtf8(report.positionLine + report.excerpt);
  std::cerr << title << ": " << message << "\n" << rest << "\n" << std::flush;
  if (engine.platform.hasWindow())
    engine.platform.messageBox(message + "\n\n" + rest, title, platform::MessageBoxButtons::Ok,
                               platform::MessageBoxIcon::None);
}

// Gives whether every dump asked for was written.
bool writeDumps(const Engine& engine, const Options& options) {
  bool written = true;
  auto report = [&](const std::string& problem) {
    if (problem.empty()) return;
    std::cerr << "torvane: " << problem << "\n";
    written = false;
  };
  if (options.dumpVarsFile) report(base::writeFileBytes(*options.dumpVarsFile, formatVariableDump(engine)));
  if (options.dumpTextFile) report(base::writeFileBytes(*options.dumpTextFile, formatTextDump(engine)));
  // What the window shows, which is not the ScreenSurface while a command draws straight onto it.
  const graphics::Surface& shown = engine.graphics.windowContents;
  if (options.screenshotFile && shown.hasImage()) report(graphics::writePng(shown, *options.screenshotFile));
  return written;
}

// The window as the game was last played, so the run starts the same way. The command line
// wins: --window-scale sets the size anew, --fullscreen enters full screen whatever was kept.
// The game's own envdata may still enter full screen afterwards, as it always could.
void restoreWindowMemory(Engine& engine, const Options& options, const WindowMemory& kept) {
  HostState& host = engine.host;
  host.fullScreenAtShow = options.fullScreen || kept.fullScreen;
  if (!options.windowScale) host.placementAtShow = kept.placement;
  host.muteWhenInactive = kept.muteWhenInactive;
  setChecked(host.menu.bar, loop::menu_id::MuteWhenInactive, kept.muteWhenInactive);
}

// Written only when something changed, so runs that change nothing leave no file behind.
void keepWindowMemory(const Engine& engine, const std::optional<fs::path>& file, const WindowMemory& kept) {
  if (!file || !engine.host.shownOnce) return;
  WindowMemory now{engine.platform.windowPlacement(), engine.host.fullScreen, engine.host.muteWhenInactive};
  // A window that never left full screen has no place of its own to keep.
  if (!now.placement) now.placement = kept.placement;
  if (now != kept) writeWindowMemory(*file, now);
}

// Every end of a run comes here once, whatever ended it: `end`, a confirmed close, a script
// error, the time limit, the input running out, a stop signal. A dump that cannot be written
// turns a clean end into a failure: a test or a batch run must not take it for success.
int endRun(Engine& engine, const Options& options, int status) {
  save::saveGlobalData(engine);
  const bool dumped = writeDumps(engine, options);
  if (!dumped && status == static_cast<int>(base::ExitStatus::Normal))
    return static_cast<int>(base::ExitStatus::ScriptError);
  return status;
}

// File names given relative to where torvane was started, resolved before it moves into the
// game. Two outputs at one path would leave only the one written last.
void resolveFilePaths(Options& options) {
  for (auto* path : {&options.inputFile, &options.dumpVarsFile, &options.dumpTextFile, &options.screenshotFile}) {
    if (!*path) continue;
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(**path), error);
    **path = error ? fs::absolute(**path).lexically_normal() : resolved;
  }
  const std::pair<const char*, const std::optional<fs::path>*> outputs[] = {
      {"--dump-vars", &options.dumpVarsFile},
      {"--dump-text", &options.dumpTextFile},
      {"--screenshot", &options.screenshotFile}};
  for (size_t i = 0; i < std::size(outputs); ++i)
    for (size_t j = i + 1; j < std::size(outputs); ++j)
      if (*outputs[i].second && *outputs[i].second == *outputs[j].second)
        throw OptionsError{std::string(outputs[i].first) + " and " + outputs[j].first + " name the same file " +
                           (*outputs[i].second)->string()};
}

// What the environment failed to give the run: a display, a lock, a temporary folder, fonts,
// memory.
int couldNotStart(const std::string& reason) {
  std::cerr << "torvane: could not start: " << reason << "\n";
  return static_cast<int>(base::ExitStatus::CouldNotStart);
}

int internalError(const std::string& what) {
  std::cerr << "torvane: internal error: " << what << "\n";
  return static_cast<int>(base::ExitStatus::InternalError);
}

// The player or the script ended the run (end, a confirmed close, the menu's end, a stop signal),
// not a failure, the time limit or headless input running out.
bool endsInOrder(const base::ProgramExit& exit) {
  return exit.status == base::ExitStatus::Normal || exit.status == base::ExitStatus::Signalled;
}

// A resume save that cannot be written is one warning line; the run ends as it would have.
void writeResumeSave(Engine& engine) {
  try {
    save::writeResumeSave(engine);
  } catch (const script::ScriptError&) {
    // The script files went away while the game ran: nothing to resume with.
  }
}

int checkGame(const Options& options) {
  if (!fs::is_directory(options.gameFolder)) {
    std::cerr << "torvane: no game folder " << options.gameFolder << "\n";
    return static_cast<int>(base::ExitStatus::BadUsage);
  }
  return check::checkGame(options.gameFolder, std::cout);
}

int playGame(Options& options) {
  std::unique_ptr<platform::Platform> platform = makePlatform(options);
  std::error_code error;
  fs::path gameFolder = fs::canonical(options.gameFolder, error);
  if (error || !fs::is_directory(gameFolder)) {
    std::cerr << "torvane: no game folder " << options.gameFolder << "\n";
    return static_cast<int>(base::ExitStatus::BadUsage);
  }
  std::optional<InstanceLock> lock = InstanceLock::acquire(gameFolder);
  if (!lock) {
    try {
      platform->messageBox("同時に二つ実行しないでください", "起動エラー", platform::MessageBoxButtons::Ok,
                           platform::MessageBoxIcon::Error);
    } catch (const base::ProgramExit&) {
      // A stop signal closed the box; the start failed all the same.
    }
    return couldNotStart("another copy of the game is running");
  }
  if (chdir(gameFolder.c_str()) != 0) {
    std::cerr << "torvane: cannot enter " << gameFolder << "\n";
    return static_cast<int>(base::ExitStatus::BadUsage);
  }
  TempFolder tempFolder;
  Engine engine(*platform, gameFolder);
  engine.host.tempFolder = tempFolder.path();
  const std::optional<fs::path> memoryFile = windowMemoryFile(gameFolder);
  const WindowMemory kept = memoryFile ? readWindowMemory(*memoryFile) : WindowMemory{};
  restoreWindowMemory(engine, options, kept);
  engine.host.resumeAtStart = options.resume;
  int status = 0;
  try {
    platform->setWindowScale(options.windowScale.value_or(1));
    platform->createWindow(engine.script.screenWidth, engine.script.screenHeight);
    initialiseEngine(engine);
    gameLoop(engine);
  } catch (const base::ProgramExit& exit) {
    status = exit.code();
    if (endsInOrder(exit)) writeResumeSave(engine);
  } catch (const script::ScriptError& scriptError) {
    lock->release();
    if (engine.errors.errorSave) save::warnIfNotWritten(save::saveGame(engine, save::kErrorSlot));
    try {
      reportScriptError(engine, scriptError);
    } catch (const base::ProgramExit&) {
      // The report is shown once; a time limit running out meanwhile changes nothing.
    }
    status = static_cast<int>(base::ExitStatus::ScriptError);
  } catch (...) {
    status = reportFailure(std::current_exception());
  }
  plugin::finalizeLayers(engine);
  keepWindowMemory(engine, memoryFile, kept);
  return endRun(engine, options, status);
}

}  // namespace

int run(const std::vector<std::string>& arguments) {
  Options options;
  try {
    options = parseOptions(arguments);
    if (options.showHelp) {
      std::cout << kUsage;
      return 0;
    }
    if (options.showVersion) {
      std::cout << kVersion << "\n";
      return 0;
    }
    if (options.checkOnly) return checkGame(options);
    resolveFilePaths(options);
    platform::catchStopSignals();
    return playGame(options);
  } catch (const OptionsError& error) {
    std::cerr << "torvane: " << error.message << "\n" << kUsage;
    return static_cast<int>(base::ExitStatus::BadUsage);
  } catch (...) {
    return reportFailure(std::current_exception());
  }
}

int reportFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const base::StartFailure& startFailure) {
    return couldNotStart(startFailure.what());
  } catch (const std::bad_alloc&) {
    return couldNotStart("out of memory");
  } catch (const std::exception& fault) {
    return internalError(fault.what());
  } catch (...) {
    return internalError("an exception of no known type");
  }
}

}  // namespace torvane::host
