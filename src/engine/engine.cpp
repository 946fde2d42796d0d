#include "engine/engine.h"

#include "host/layer_hooks.h"
#include "sound/players.h"

namespace torvane {

Engine::Engine(platform::Platform& platform, std::filesystem::path gameFolder)
    : platform(platform), files(std::move(gameFolder)) {
  host::connectLayers(*this);
}

// The sound backend pulls frames from the mixer until it is told to stop.
Engine::~Engine() { sound::releaseSound(*this); }

}  // namespace torvane
