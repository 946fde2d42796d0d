#include "engine/engine.h"

namespace torvane {

Engine::Engine(platform::Platform& platform, std::filesystem::path gameFolder)
    : platform(platform), files(std::move(gameFolder)) {}

}  // namespace torvane
