#pragma once
// The right-click handler and the system actions behind it: lookback, window erase, save and
// load through the slot screen, reset, skip and end, each asking first where it must.

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::ui {

// The code for the player's own right click (or Escape); 0 … 10 name an action directly.
inline constexpr int kUserRightClick = -1;

// Action codes.
enum SystemAction : int {
  kLookback = 0,
  kWindowErase = 1,
  kLoad = 2,
  kSave = 3,
  kReset = 4,
  kSkip = 5,
  kSaveDialog = 6,
  kLoadDialog = 7,
  kSecondLookback = 8,
  kResetWithBox = 9,
  kEnd = 10,
};

// Runs the right-click behaviour in force (code −1) or an action. Never re-entered.
void rightClick(Engine& engine, int code);

// The in-game question with "はい" and "いいえ": 1 yes, 0 no, −1 cancelled or reset.
int askYesNo(Engine& engine, const std::string& text);

struct SlotChoice {
  int index = -1;     // 0 … slotCount − 1, or −1
  std::string label;  // the slot name with its number, for the question that follows
};
// The save or load slot screen.
SlotChoice chooseSlot(Engine& engine, bool saving);

// Engine-start texts of the slot screen.
void setMenuEngineStartValues(Engine& engine);
// The slot screen's titles and slot name in the interface's language and the script's encoding.
void setSlotScreenWords(Engine& engine);

}  // namespace torvane::ui
