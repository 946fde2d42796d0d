// Loading a slot from arbitrary bytes, and the readers of the kept files over the same bytes.
// Refusing the file with the error routine is an expected outcome; anything else (a crash, a
// sanitizer report) is not.

#include "base/exit_status.h"
#include "engine/engine.h"
#include "host/startup.h"
#include "platform/headless/headless_platform.h"
#include "save/name_logs.h"
#include "save/persistent.h"
#include "save/save_game.h"
#include "script/error.h"
#include "script/executor.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& gameFolder() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/torvane-fuzz-save-XXXXXX";
    fs::path made(mkdtemp(pattern));
    std::ofstream(made / "0.txt") << "*define\nglobalon\nkidokuskip\ndim ?1[3]\ngame\n*start\n1:2\n\x82\xa0\nend\n";
    return made;
  }();
  return folder;
}

void writeFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(gameFolder() / name, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane;
  for (const char* name : {"save1.dat", "gloval.sav", "envdata", "kidoku.dat"}) writeFile(name, data, size);
  platform::HeadlessPlatform platform({}, platform::TimeLimit(10000));
  Engine engine(platform, gameFolder());
  try {
    host::initialiseEngine(engine);
    script::resetGame(engine);
    save::loadGame(engine, 1);
  } catch (const script::ScriptError&) {
  } catch (const base::ProgramExit&) {
  }
  save::NameLog log;
  log.readFile(std::span(data, size));
  return 0;
}
