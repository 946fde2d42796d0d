#pragma once
// The window procedure: records input in the fields the waits read, repaints from the
// ScreenSurface and asks before closing. It never runs script.

#include "platform/message.h"

namespace torvane {
class Engine;
}

namespace torvane::host {

void windowProc(Engine& engine, const platform::Message& message);

// Copies the ScreenSurface to the window.
void presentScreen(Engine& engine);

// The close box: asks, and ends the program on Yes.
void confirmClose(Engine& engine);

}  // namespace torvane::host
