#pragma once
// The debug window of the game's author: the command being run with its script line, every
// variable read, and step execution.

#include <string>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::script {

// The log kept as the window shows it (Shift-JIS); lives until the window is closed.
struct DebugWindowState {
  bool open = false;  // as last seen: the window's close box may have closed it since
  std::string log;
};

// Opens the window unless it is open.
void openDebugWindow(Engine& engine);
// Looks whether the window is still open (the player may have closed it).
bool debugWindowOpen(Engine& engine);

// Before every command while the window is open: the log becomes the file, line and command
// name and the whole script line.
void debugTraceCommand(Engine& engine, const std::string& name);
// Appends a line to the log while the window is open (Shift-JIS text).
void debugLog(Engine& engine, std::string_view text);
// After every command: with step execution ticked, a box waits before the script goes on.
void debugStep(Engine& engine);

}  // namespace torvane::script
