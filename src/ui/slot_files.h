#pragma once
// What the slot screen shows of a save slot's file: whether it exists and when it was written.

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::ui {

struct SlotSummary {
  bool exists = false;
  // The file's local modification time as "%2d月%2d日%2d時%02d分" in full-width digits and
  // spaces (Shift-JIS); empty when the file does not exist.
  std::string dateText;
};

// Slot numbers count from 1 ("save1.dat").
SlotSummary slotSummary(const Engine& engine, int slot);

}  // namespace torvane::ui
