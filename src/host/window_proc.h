#pragma once
// The window procedure: records input in the fields the waits read, repaints from the
// ScreenSurface, switches the display mode and asks before closing. It never runs script.

#include "platform/message.h"

namespace torvane {
class Engine;
}

namespace torvane::host {

// What becomes of a message after the window procedure: used up, or handed on to the default
// handling of the window (the menu bar's keyboard access: F10 and Alt).
enum class Handling { Done, Default };

Handling windowProc(Engine& engine, const platform::Message& message);
// Follows the keys and buttons pressed, before the accelerator turns Alt+Return into a command:
// an Alt released with nothing pressed since it went down was pressed alone.
void trackLoneAlt(Engine& engine, const platform::Message& message);
// The window's own handling of a message the procedure handed on: releasing F10, or Alt pressed
// alone, gives the menu bar the keyboard.
void defaultHandling(Engine& engine, const platform::Message& message);

// Copies the ScreenSurface to the window.
void presentScreen(Engine& engine);

// The close box: asks, and ends the program on Yes.
void confirmClose(Engine& engine);

}  // namespace torvane::host
