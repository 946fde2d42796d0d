#pragma once
// The statement loop over the ScriptBuffer, the display-line builder and the start-of-game reset.

#include "script/display_line.h"

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::script {

enum class Phase { Game = 0, Define = 1 };

inline constexpr int kDisplayLineCapacity = 500;

// Phase::Define runs the *define block until `game`; Phase::Game runs the game body from the
// ScriptCursor until engineRestart or quitting.
void runExecutor(Engine& engine, Phase phase);

// Builds the display line of the statement at the ScriptCursor, expanding variables, and
// leaves the cursor at its end.
ScriptDisplayLine buildDisplayLine(Engine& engine);

void resetGame(Engine& engine);

// Pushes a return frame for the pre-text and name-bracket calls.
void callPretext(Engine& engine);

}  // namespace torvane::script
