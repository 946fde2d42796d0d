// game, end, reset, definereset.

#include "base/exit_status.h"
#include "engine/engine.h"
#include "script/command_table.h"
#include "script/executor.h"

namespace torvane::script {
namespace {

void gameCommand(Engine& engine) {
  engine.fonts.defaultTextFace = engine.host.menu.defaultFace;
  engine.script.gameStarted = true;
  engine.hooks.script.enterGame(engine);
}

void endCommand(Engine&) { throw base::ProgramExit{base::ExitStatus::Normal}; }

void resetCommand(Engine& engine) { resetGame(engine); }

void defineresetCommand(Engine& engine) { engine.script.engineRestart = true; }

constexpr CommandRow kRows[] = {
    {"definereset", defineresetCommand},     // re-initialise the engine and run *define again
    {"end", endCommand},                     // end the program
    {"game", gameCommand, kDefinitionOnly},  // end the *define block
    {"reset", resetCommand},                 // restart the game at *start
};

}  // namespace

std::span<const CommandRow> executorCommands() { return kRows; }

}  // namespace torvane::script
