#pragma once
// What the waits keep: the two click cursors and the place the display code last put one, the
// click voices, auto mode and auto click, the script timer and the click and timer traps.

#include "graphics/surface.h"

#include <array>
#include <cstdint>
#include <string>

namespace torvane::text {

// Which cursor the display code asked for before its wait.
enum class CursorKind : int { None = 0, ClickWait = 1, PageWait = 2 };

struct ClickCursor {
  graphics::Surface image;
  std::string specification;  // as `setcursor` named it; emptied at game start
  int offsetX = 0;
  int offsetY = 0;
  bool relative = true;  // the offset is added to the position after the last character
};

// trapState values.
enum class TrapState : int { Armed = 0, Stopped = 1, FiredWhileStopped = 2 };

struct ClickTrap {
  std::string label;  // empty = off
  TrapState state = TrapState::Armed;
  bool right = false;      // a right click fires it too
  bool skip = false;       // skip mode fires it
  bool rightOnly = false;  // r_trap: checked like `right`
};

struct TimerTrap {
  bool on = false;
  std::string label;
  TrapState state = TrapState::Armed;
  uint32_t deadline = 0;
};

struct TextWaitState {
  std::array<ClickCursor, 2> cursors;  // 0 for click waits, 1 for page waits
  // Set by the display code before each wait; kept afterwards so `click` shows the last cursor.
  CursorKind cursorKind = CursorKind::None;
  int cursorX = 0;
  int cursorY = 0;
  graphics::Surface saveUnder;  // the screen below the cursor while it is shown

  std::array<std::string, 2> clickVoices;  // played when a click wait / page wait ends

  // Auto mode waits `text.autoModeTime` (set by automode_time); negative: milliseconds per
  // character of the last line, which the display code counts here.
  int lastLineChars = 0;
  bool autoClick = false;
  int autoClickTime = 0;

  uint32_t timerBase = 0;

  ClickTrap trap;
  TimerTrap timerTrap;
  // Whether checkTraps has anything to look at.
  bool trapArmed() const { return timerTrap.on || !trap.label.empty(); }

  // Set by the system menu when one of its calls returns, and by loading a game; the click
  // wait clears the first and `click` the second.
  bool systemCallReturned = false;
  bool gameLoaded = false;
};

}  // namespace torvane::text
