#pragma once
// The menu bar as plain data: items with their command ids, captions (Shift-JIS) and check
// marks, popups with their items. The window draws it; the engine changes it only here.

#include "base/cp932.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace torvane {
class Engine;
}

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

// Sets or removes the check mark of every item with this id; an id not in the menu is ignored.
void setChecked(MenuLevel& level, int commandId, bool checked);
// The check mark of the first item with this id (false when there is none).
bool isChecked(const MenuLevel& level, int commandId);
// Whether an item with this id is anywhere in the menu.
bool containsItem(const MenuLevel& level, int commandId);

// Moves the check marks: `on` checked, each of `off` unchecked.
void checkOneOf(Engine& engine, int on, std::initializer_list<int> off);

// Fills the font list and inserts the font items above "デフォルト" (40004) in `popup`; items
// already there from an earlier initialisation are not inserted again.
void enumerateFonts(Engine& engine, MenuLevel& popup);
// The standard menu's font popup: at every engine initialisation.
void enumerateStandardFonts(Engine& engine);

// By `game`: installs a rebuilt bar and puts its check marks in line with the settings, or
// takes the auto-mode and volume-dialog items off the standard menu unless auto mode is on.
void installMenuAtGame(Engine& engine);
void syncMenuChecks(Engine& engine);
void trimStandardMenu(Engine& engine);

// Whether the window shows the menu bar (not after deletemenu).
bool menuShown(const Engine& engine);

}  // namespace torvane::host
