#pragma once
// The initialisation sequence and the game loop.

namespace torvane {
class Engine;
}

namespace torvane::host {

// Once per process: the settings files, then the first (re-)initialisation.
void initialiseEngine(Engine& engine);
// At start and after every definereset: engine-start values, the script, the *define block,
// the window shown.
void reinitialiseEngine(Engine& engine);
// resetGame and the game body, repeated; a definereset re-initialises. Ends by ProgramExit.
[[noreturn]] void gameLoop(Engine& engine);

}  // namespace torvane::host
