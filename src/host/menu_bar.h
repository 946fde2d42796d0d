#pragma once
// What the engine does to the menu bar; the window draws it, the engine changes it only here.

#include "host/menu_state.h"

#include <initializer_list>

namespace torvane {
class Engine;
}

namespace torvane::host {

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
