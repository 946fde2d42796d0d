// noloaderror: switches of the error routine.

#include "engine/engine.h"
#include "script/command_table.h"

namespace torvane::script {
namespace {

void noloaderrorCommand(Engine& engine) { engine.errors.noLoadError = true; }

constexpr CommandRow kRows[] = {
    {"noloaderror", noloaderrorCommand},  // missing images, sounds and movies are not reported
};

}  // namespace

std::span<const CommandRow> errorCommands() { return kRows; }

}  // namespace torvane::script
