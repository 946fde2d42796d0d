// The lexer and the executor over arbitrary script text after a fixed prologue. Script errors
// and ends of the run are expected outcomes; anything else (a crash, a sanitizer report) is not.

#include "base/exit_status.h"
#include "engine/engine.h"
#include "platform/headless/headless_platform.h"
#include "script/error.h"
#include "script/executor.h"
#include "script/labels.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char kPrologue[] =
    "*define\n"
    "numalias one,1\n"
    "stralias name,\"\x89\xd4\x8e\x71\"\n"
    "dim ?1[3][3]\n"
    "intlimit 7,0,100\n"
    "game\n"
    "*start\n";

const std::filesystem::path& gameFolder() {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/torvane-fuzz-XXXXXX";
    return std::filesystem::path(mkdtemp(pattern));
  }();
  return folder;
}

// Commands that start programs or write and delete files outside the engine are kept out of
// the fuzzer's reach: they would act on the machine that runs it.
bool touchesTheOutsideWorld(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* name : {"winexec", "shell", "filecreate", "fileremove"})
    if (text.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace torvane;
  if (touchesTheOutsideWorld(data, size)) return 0;
  platform::HeadlessPlatform platform({}, platform::TimeLimit(10000));
  Engine engine(platform, gameFolder());
  engine.script.buffer = std::string(kPrologue) + std::string(reinterpret_cast<const char*>(data), size) + "\n";
  try {
    script::scanLabels(engine);
    script::runExecutor(engine, script::Phase::Define);
    script::resetGame(engine);
    script::runExecutor(engine, script::Phase::Game);
  } catch (const script::ScriptError&) {
  } catch (const base::ProgramExit&) {
  }
  return 0;
}
