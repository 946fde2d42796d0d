#pragma once
// Input lines that choose a menu item as the player would, naming the item by its id in
// loop/menu_ids.h.

#include "loop/menu_ids.h"

#include <string>

namespace torvane::testing {

// Chooses the item once the engine waits for the player.
inline std::string waitMenu(int id) { return "wait menu " + std::to_string(id) + "\n"; }

// Chooses the item `milliseconds` of virtual time after the input line before it.
inline std::string menuAfter(int milliseconds, int id) {
  return "+" + std::to_string(milliseconds) + " menu " + std::to_string(id) + "\n";
}

}  // namespace torvane::testing
