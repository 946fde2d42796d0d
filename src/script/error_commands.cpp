// errorsave, noloaderror, createdebugwindow, chkdbg: switches of the error routine and the
// author's aids.

#include "engine/engine.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/debug_window.h"

namespace torvane::script {
namespace {

void errorsaveCommand(Engine& engine) { engine.errors.errorSave = true; }
void noloaderrorCommand(Engine& engine) { engine.errors.noLoadError = true; }

void createdebugwindowCommand(Engine& engine) { openDebugWindow(engine); }

void chkdbgCommand(Engine& engine) {
  int number = readNumericVariable(engine, "chkdbgの第一引数は数字変数です。");
  engine.variables.setNum(number, engine.files.exists("80467352") ? 1 : 0);
  engine.variables.applyLimits();
}

constexpr CommandRow kRows[] = {
    {"chkdbg", chkdbgCommand, kDefinitionOnly},                        // %var = 1 when the author's marker file exists
    {"createdebugwindow", createdebugwindowCommand, kDefinitionOnly},  // open the debug window
    {"errorsave", errorsaveCommand, kDefinitionOnly},                  // an error saves the game into slot 999 first
    {"noloaderror", noloaderrorCommand, kDefinitionOnly},  // missing images, sounds and movies are not reported
};

}  // namespace

std::span<const CommandRow> errorCommands() { return kRows; }

}  // namespace torvane::script
