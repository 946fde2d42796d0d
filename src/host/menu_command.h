#pragma once
// `menuCommand`: what every menu command id does, whether the player chose it, the accelerator
// produced it or the engine posted it.

namespace torvane {
class Engine;
}

namespace torvane::host {

// Ids neither in the menu's table nor a font item are ignored, as a window ignores them.
void menuCommand(Engine& engine, int commandId);

// Hands the menu bar to the window when it changed since the last call.
void syncMenuBar(Engine& engine);

}  // namespace torvane::host
