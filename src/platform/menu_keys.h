#pragma once
// The menu bar worked from the keyboard, as a native menu bar is: once the bar has the keyboard
// (F10 or a lone Alt), Left and Right go from menu to menu, Down, Up and Return open a menu and
// move in it, Return chooses, Escape steps back. Plain state over the bar's entries, so the window
// draws it and tests drive it with virtual keys.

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

  // The mouse over a keyboard-opened bar: the highlight follows it, and a submenu it rests on opens.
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
  void selectMenu(const std::vector<MenuEntry>& bar, int index, bool drop, bool fromEnd = false);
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
