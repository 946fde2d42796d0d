#pragma once
// The menu bar worked as a native menu bar is, by the keys and the pointer alike: once the bar
// has the keyboard (F10, a lone Alt, or a click on a menu), Left and Right go from menu to menu,
// Down, Up and Return open a menu and move in it, Return chooses, Escape steps back; the pointer
// opens, moves the highlight and chooses in the same state. Plain state over the bar's entries,
// so the window draws it and tests drive it with virtual keys and pointer calls.

#include "platform/dialogs.h"

#include <optional>
#include <set>
#include <vector>

namespace torvane::platform {

class MenuKeyboard {
 public:
  // The bar takes the keyboard with its first menu highlighted and no menu open.
  void open(const std::vector<MenuEntry>& bar);
  void close();
  bool active() const { return active_; }

  // A key press: true when the bar takes it, which it does with every key while active. A
  // chosen item closes the bar and is given back.
  bool keyDown(int virtualKey, const std::vector<MenuEntry>& bar, std::optional<int>& chosen);

  // A click on a menu of the bar: opens it (no item highlighted) and takes the keyboard, closes it
  // when it is the one open, chooses an item of the bar itself.
  void clickMenu(const std::vector<MenuEntry>& bar, int barIndex, std::optional<int>& chosen);
  // The mouse over an active bar: the highlight follows it, and a submenu it rests on opens.
  void pointAtMenu(const std::vector<MenuEntry>& bar, int barIndex, bool drop);
  void pointAtItem(const std::vector<MenuEntry>& bar, size_t level, int index);

  // The highlighted menu of the bar.
  int barIndex() const { return barIndex_; }
  // Whether the highlighted menu is open; its items and any open submenus are `highlights`.
  bool dropped() const { return dropped_; }
  // For each open level (the menu, then its open submenus): the highlighted item, -1 for none.
  const std::vector<int>& highlights() const { return highlights_; }
  // The items of an open level.
  const std::vector<MenuEntry>* levelItems(const std::vector<MenuEntry>& bar, size_t level) const;

  // Closes when the bar changed so that the highlight no longer names an item.
  void keepWithin(const std::vector<MenuEntry>& bar);

 private:
  enum class Highlight { First, Last, None };
  void selectMenu(const std::vector<MenuEntry>& bar, int index, bool drop, Highlight highlight = Highlight::First);
  void moveInLevel(const std::vector<MenuEntry>& bar, int step);
  // Opens the highlighted item when it is a submenu; false when it is none.
  bool openSubmenu(const std::vector<MenuEntry>& bar);
  // Return on the highlight: opens a menu or chooses an item.
  void activate(const std::vector<MenuEntry>& bar, std::optional<int>& chosen);
  void escape();

  bool active_ = false;
  int barIndex_ = 0;
  bool dropped_ = false;
  std::vector<int> highlights_;
};

// The caption of the menu that holds the menus a narrow window has no room for.
inline constexpr const char* kFoldCaption = "\u00bb";

// How many menus of the bar show in a strip `room` wide, their headers `headerWidths` wide (one a
// menu, in order), when the rest fold into a menu of their own `foldWidth` wide: all of them when
// they fit without it.
size_t menusShown(const std::vector<float>& headerWidths, float room, float foldWidth);
// The bar with the menus from `shown` on folded into one last menu, kFoldCaption, in their order
// (the menus become its submenus, the items of the bar its items).
std::vector<MenuEntry> foldMenuBar(const std::vector<MenuEntry>& bar, size_t shown);

// Keys pressed for the bar or a dialog, until their release: the game sees neither the release
// nor the key held (an Escape that closed a dialog must not open the game's menu as well).
class TakenKeys {
 public:
  void take(int virtualKey) { keys_.insert(virtualKey); }
  // A press that goes to the game: a release the window never saw (a message box took it)
  // leaves nothing taken.
  void forget(int virtualKey) { keys_.erase(virtualKey); }
  // True when the released key was taken; it is the game's again.
  bool release(int virtualKey) { return keys_.erase(virtualKey) != 0; }
  bool holds(int virtualKey) const { return keys_.count(virtualKey) != 0; }

 private:
  std::set<int> keys_;
};

}  // namespace torvane::platform
