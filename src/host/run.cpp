#include "host/run.h"

#include "base/cp932.h"
#include "base/file_bytes.h"
#include "base/exit_status.h"
#include "graphics/png_writer.h"
#include "host/dumps.h"
#include "engine/engine.h"
#include "host/options.h"
#include "host/process.h"
#include "host/startup.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "save/persistent.h"
#include "save/save_game.h"
#include "save/save_state.h"
#include "script/error.h"
#include "script/error_report.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace torvane::host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kVersion = "torvane 0.1";

std::vector<platform::InputEvent> readInput(const Options& options) {
  if (!options.inputFile) return {};
  std::optional<std::vector<uint8_t>> bytes = base::readFileBytes(*options.inputFile);
  if (!bytes) throw OptionsError{"cannot read the input file " + options.inputFile->string()};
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

void writeDumps(const Engine& engine, const Options& options) {
  auto report = [](const std::string& problem) {
    if (!problem.empty()) std::cerr << "torvane: " << problem << "\n";
  };
  if (options.dumpVarsFile) report(writeTextFile(*options.dumpVarsFile, formatVariableDump(engine)));
  if (options.dumpTextFile) report(writeTextFile(*options.dumpTextFile, formatTextDump(engine)));
  if (options.screenshotFile && !engine.screenSurface.pixels.empty())
    report(graphics::writePng(engine.screenSurface, *options.screenshotFile));
}

// Output files named relative to where torvane was started, before it moves into the game.
void makeOutputPathsAbsolute(Options& options) {
  for (auto* path : {&options.inputFile, &options.dumpVarsFile, &options.dumpTextFile, &options.screenshotFile})
    if (*path) **path = fs::absolute(**path);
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
    platform->messageBox("同時に二つ実行しないでください", "起動エラー", platform::MessageBoxButtons::Ok,
                         platform::MessageBoxIcon::Error);
    return 0;
  }
  if (chdir(gameFolder.c_str()) != 0) {
    std::cerr << "torvane: cannot enter " << gameFolder << "\n";
    return static_cast<int>(base::ExitStatus::BadUsage);
  }
  TempFolder tempFolder;
  Engine engine(*platform, gameFolder);
  engine.host.tempFolder = tempFolder.path();
  engine.host.fullScreenAtShow = options.fullScreen;
  platform->setWindowScale(options.windowScale);
  platform->createWindow(engine.script.screenWidth, engine.script.screenHeight);
  int status = 0;
  try {
    initialiseEngine(engine);
    gameLoop(engine);
  } catch (const base::ProgramExit& exit) {
    status = static_cast<int>(exit.status);
  } catch (const script::ScriptError& scriptError) {
    lock->release();
    if (engine.errors.errorSave) save::saveGame(engine, save::kErrorSlot);
    try {
      reportScriptError(engine, scriptError);
    } catch (const base::ProgramExit&) {
      // The report is shown once; a time limit running out meanwhile changes nothing.
    }
    status = static_cast<int>(base::ExitStatus::ScriptError);
  }
  // Every end of the program comes here: end, a confirmed close, an error, a time limit or
  // input that ran out.
  save::saveGlobalData(engine);
  writeDumps(engine, options);
  return status;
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
    makeOutputPathsAbsolute(options);
    return playGame(options);
  } catch (const OptionsError& error) {
    std::cerr << "torvane: " << error.message << "\n" << kUsage;
    return static_cast<int>(base::ExitStatus::BadUsage);
  } catch (const std::exception& error) {
    std::cerr << "torvane: " << error.what() << "\n";
    return static_cast<int>(base::ExitStatus::ScriptError);
  }
}

}  // namespace torvane::host
