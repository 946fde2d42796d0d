#pragma once
// The menu bar as plain data: items with their command ids, captions (Shift-JIS) and check
// marks, popups with their items.

#include "base/cp932.h"

#include <array>
#include <string_view>
#include <string>
#include <vector>

namespace torvane::host {

struct MenuItem {
  std::string caption;  // Shift-JIS
  int commandId = 0;    // 0 for a popup
  bool checked = false;
  bool popup = false;
  std::vector<MenuItem> items;  // of a popup
  // The engine's Japanese word (UTF-8) of a standard item, shown in the interface's language;
  // empty for the items a game names itself.
  std::string_view word = {};
};

using MenuLevel = std::vector<MenuItem>;

inline constexpr int kFontListCapacity = 180;

// The standard menu of the program, with its captions and check marks.
MenuLevel standardMenu();

struct MenuState {
  MenuLevel bar = standardMenu();  // the menu bar in use
  bool standardBar = true;         // no resetmenu has replaced the standard menu
  bool barInstalled = true;        // false from resetmenu until `game` installs the new bar
  bool menuRebuilt = false;        // resetmenu was given in this initialisation
  // Face names (Shift-JIS) by command id; entries of rejected fonts stay empty.
  std::array<std::string, kFontListCapacity> fontList;
  int fontCount = 0;
  int checkedFontItem = 40004;
  std::string defaultFace = base::sjis("ＭＳ ゴシック");  // the engine-wide default face; `defaultfont`
  // Counts every change, so the window redraws the bar only when it changed.
  unsigned revision = 0;
};

}  // namespace torvane::host
