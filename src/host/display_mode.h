#pragma once
// Window and full-screen display, switched by the menu commands FULL and WINDOW, the
// accelerator Alt+Return and `minimizewindow`.

namespace torvane {
class Engine;
}

namespace torvane::host {

// The menu command FULL: the whole desktop shows the game, scaled and letterboxed.
void enterFullScreen(Engine& engine);
// The menu command WINDOW: back to the window.
void leaveFullScreen(Engine& engine);

}  // namespace torvane::host
