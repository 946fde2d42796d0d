// errorsave, noloaderror: switches of the error routine.

#include "engine/engine.h"
#include "script/command_table.h"

namespace torvane::script {
namespace {

void errorsaveCommand(Engine& engine) { engine.errors.errorSave = true; }
void noloaderrorCommand(Engine& engine) { engine.errors.noLoadError = true; }

constexpr CommandRow kRows[] = {
    {"errorsave", errorsaveCommand},      // an error saves the game into slot 999 first
    {"noloaderror", noloaderrorCommand},  // missing images, sounds and movies are not reported
};

}  // namespace

std::span<const CommandRow> errorCommands() { return kRows; }

}  // namespace torvane::script
