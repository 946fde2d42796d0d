/*
 * Tracks which menu and item of a menu bar are highlighted while keys and pointer move through it,
 * and folds a bar too wide for its strip. The state is the bar index, whether that menu is
 * dropped, and one highlight per open level; levelItems follows those highlights to the entries
 * they stand for. The bar itself is not stored but passed to each call, so keyDown first runs
 * keepWithin to drop a state that no longer fits. A choice is returned through `chosen`, which is
 * otherwise left untouched.
 */
#include "platform/menu_keys.h"

#include "platform/message.h"

#include <cstddef>

namespace torvane::platform {
namespace {

// An empty menu gives -1, the same value as "nothing highlighted", so it can still be open.
int firstOrLast(const std::vector<MenuEntry>& items, bool fromEnd) {
  if (items.empty()) return -1;
  return fromEnd ? static_cast<int>(items.size()) - 1 : 0;
}

}  // namespace

void MenuKeyboard::open(const std::vector<MenuEntry>& bar) {
  if (bar.empty()) return;
  active_ = true;
  selectMenu(bar, 0, false);
}

void MenuKeyboard::close() {
  active_ = false;
  dropped_ = false;
  highlights_.clear();
}

// Level 0 is the dropped menu; each deeper level goes through the highlighted item of the one
// above, which must be a submenu. With highlights {2, 0}, level 1 is the items of item 2. Null
// means the path doesn't exist in this bar.
const std::vector<MenuEntry>* MenuKeyboard::levelItems(const std::vector<MenuEntry>& bar, size_t level) const {
  if (!dropped_ || barIndex_ >= static_cast<int>(bar.size()) || !bar[barIndex_].popup) return nullptr;
  const std::vector<MenuEntry>* items = &bar[barIndex_].items;
  for (size_t outer = 0; outer < level; ++outer) {
    if (outer >= highlights_.size()) return nullptr;
    const int index = highlights_[outer];
    if (index < 0 || index >= static_cast<int>(items->size()) || !(*items)[index].popup) return nullptr;
    items = &(*items)[index].items;
  }
  return items;
}

void MenuKeyboard::selectMenu(const std::vector<MenuEntry>& bar, int index, bool drop, Highlight highlight) {
  barIndex_ = index;
  dropped_ = drop;
  highlights_.clear();
  // An entry without a popup leaves no levels but keeps `dropped_`, so Left or Right moving past
  // it opens the next menu again.
  if (!drop || !bar[index].popup) return;
  highlights_.push_back(highlight == Highlight::None ? -1 : firstOrLast(bar[index].items, highlight == Highlight::Last));
}

// Needs at least one open level, or the size minus one would wrap.
void MenuKeyboard::moveInLevel(const std::vector<MenuEntry>& bar, int step) {
  const std::vector<MenuEntry>* items = levelItems(bar, highlights_.size() - 1);
  if (!items || items->empty()) return;
  const int count = static_cast<int>(items->size());
  int& highlight = highlights_.back();
  // Adding `count` keeps the remainder from going negative: with 4 items, Up from item 0 gives (0
  // - 1 + 4) % 4 = 3. With no highlight, Down starts at the first item and Up at the last.
  highlight = highlight < 0 ? firstOrLast(*items, step < 0) : (highlight + step + count) % count;
}

bool MenuKeyboard::openSubmenu(const std::vector<MenuEntry>& bar) {
  if (highlights_.empty()) return false;
  const std::vector<MenuEntry>* items = levelItems(bar, highlights_.size() - 1);
  const int highlight = highlights_.back();
  if (!items || highlight < 0 || !(*items)[highlight].popup) return false;
  highlights_.push_back(firstOrLast((*items)[highlight].items, false));
  return true;
}

void MenuKeyboard::activate(const std::vector<MenuEntry>& bar, std::optional<int>& chosen) {
  const MenuEntry& menu = bar[barIndex_];
  // No open level means Return acts on the bar's own entry.
  if (highlights_.empty()) {
    if (menu.popup) {
      selectMenu(bar, barIndex_, true);
    } else {
      chosen = menu.commandId;
      close();
    }
    return;
  }
  const int highlight = highlights_.back();
  // The call does the opening: when it succeeds, Return has entered a submenu and nothing is
  // chosen.
  if (highlight < 0 || openSubmenu(bar)) return;
  chosen = (*levelItems(bar, highlights_.size() - 1))[highlight].commandId;
  close();
}

// Undoes one step a press: from highlights {2, 0} the first closes the submenu, the second the
// menu, the third gives up the keyboard.
void MenuKeyboard::escape() {
  if (highlights_.size() > 1) {
    highlights_.pop_back();
  } else if (dropped_) {
    dropped_ = false;
    highlights_.clear();
  } else {
    close();
  }
}

bool MenuKeyboard::keyDown(int virtualKey, const std::vector<MenuEntry>& bar, std::optional<int>& chosen) {
  if (!active_) return false;
  keepWithin(bar);
  // The key is swallowed even when the changed bar has just closed the menu. An empty bar also
  // ends here, so `count` below is at least 1.
  if (!active_) return true;
  const int count = static_cast<int>(bar.size());
  switch (virtualKey) {
    case key::Left:
      if (highlights_.size() > 1)
        highlights_.pop_back();
      else
        selectMenu(bar, (barIndex_ + count - 1) % count, dropped_);
      break;
    case key::Right:
      // `dropped_` is passed by value, so the next menu opens only if this one was open.
      if (!openSubmenu(bar)) selectMenu(bar, (barIndex_ + 1) % count, dropped_);
      break;
    case key::Down:
    case key::Up:
      if (!highlights_.empty())
        moveInLevel(bar, virtualKey == key::Down ? 1 : -1);
      else if (bar[barIndex_].popup)
        selectMenu(bar, barIndex_, true, virtualKey == key::Up ? Highlight::Last : Highlight::First);
      break;
    case key::Return:
      activate(bar, chosen);
      break;
    case key::Escape:
      escape();
      break;
    // Pressing either key that gave the bar the keyboard takes it back; so does Alt+Return, whose
    // Return then reaches the window as the full-screen accelerator.
    case key::Alt:
    case key::F10:
      close();
      break;
    default:
      break;
  }
  return true;
}

void MenuKeyboard::clickMenu(const std::vector<MenuEntry>& bar, int barIndex, std::optional<int>& chosen) {
  if (barIndex < 0 || barIndex >= static_cast<int>(bar.size())) return;
  if (!bar[barIndex].popup) {
    chosen = bar[barIndex].commandId;
    close();
  } else if (active_ && dropped_ && barIndex == barIndex_) {
    close();
  } else {
    active_ = true;
    selectMenu(bar, barIndex, true, Highlight::None);
  }
}

void MenuKeyboard::pointAtMenu(const std::vector<MenuEntry>& bar, int barIndex, bool drop) {
  if (!active_ || barIndex < 0 || barIndex >= static_cast<int>(bar.size())) return;
  // Selecting again would clear the highlights, so a pointer resting on the same menu must change
  // nothing.
  if (barIndex != barIndex_ || drop != dropped_) selectMenu(bar, barIndex, drop);
}

void MenuKeyboard::pointAtItem(const std::vector<MenuEntry>& bar, size_t level, int index) {
  if (!active_ || level >= highlights_.size() || highlights_[level] == index) return;
  // Closes the submenus below the pointed level before the new item may open its own: {2, 0, 1}
  // with item 3 at level 0 becomes {3}, then {3, 0} if item 3 is a submenu with entries.
  highlights_.resize(level + 1);
  highlights_[level] = index;
  openSubmenu(bar);
}

void MenuKeyboard::keepWithin(const std::vector<MenuEntry>& bar) {
  if (!active_) return;
  if (barIndex_ >= static_cast<int>(bar.size())) {
    close();
    return;
  }
  // Outer levels come first, since levelItems reads their highlights to reach the inner ones. A
  // highlight of -1 passes.
  for (size_t level = 0; level < highlights_.size(); ++level) {
    const std::vector<MenuEntry>* items = levelItems(bar, level);
    if (!items || highlights_[level] >= static_cast<int>(items->size())) {
      close();
      return;
    }
  }
}

size_t menusShown(const std::vector<float>& headerWidths, float room, float foldWidth) {
  float total = 0.0f;
  for (float width : headerWidths) total += width;
  if (total <= room) return headerWidths.size();
  size_t shown = 0;
  // The fold header takes its room first. Widths 40, 50, 60 in a room of 120 with a fold of 20:
  // 60, then 110, then 170 is too much, so 2 show. The result can be 0.
  for (float used = foldWidth; shown < headerWidths.size() && used + headerWidths[shown] <= room; ++shown)
    used += headerWidths[shown];
  return shown;
}

std::vector<MenuEntry> foldMenuBar(const std::vector<MenuEntry>& bar, size_t shown) {
  if (shown >= bar.size()) return bar;
  std::vector<MenuEntry> folded(bar.begin(), bar.begin() + static_cast<std::ptrdiff_t>(shown));
  MenuEntry rest{kFoldCaption, 0, false, true, {}};
  // Entries are copied whole, so their command ids still work from inside the fold. Of 5 menus
  // with 3 shown, the last two move here and the bar has 4 entries.
  rest.items.assign(bar.begin() + static_cast<std::ptrdiff_t>(shown), bar.end());
  folded.push_back(std::move(rest));
  return folded;
}

}  // namespace torvane::platform
