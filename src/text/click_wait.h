#pragma once
// The click wait behind `@` and `\`: it shows the animated click cursor and ends on a click, a
// key, auto mode, auto click or skip mode; a right click runs the right-click handler and the
// wheel opens the lookback screen.

#include <cstdint>

namespace torvane {
class Engine;
}

namespace torvane::text {

enum class WaitKind { Click, Page };

// Shows the cursor the display code chose (`waits.cursorKind` at `waits.cursorX`, `cursorY`).
void clickWait(Engine& engine, WaitKind kind);

// How long auto mode lets a wait last.
uint32_t autoModeDelay(const Engine& engine);

// A new game: both trap labels cleared, and the cursors cursor0.bmp and cursor1.bmp (three
// ping-pong cells of 160 ms), a missing file giving a blank image.
void setWaitGameStartValues(Engine& engine);

// Before each statement: jumps to a trap label that fired.
void checkTraps(Engine& engine);

}  // namespace torvane::text
