#include "ui/slot_files.h"

#include "base/cp932.h"
#include "base/sjis_text.h"
#include "engine/engine.h"

#include "save/save_game.h"

#include <cstdio>

namespace torvane::ui {

SlotSummary slotSummary(const Engine& engine, int slot) {
  SlotSummary summary;
  // The time the save file was written, in local time, as the save subsystem finds the file.
  const std::optional<save::SlotTime> time = save::slotTime(engine, slot);
  if (!time) return summary;
  summary.exists = true;
  char ascii[32];
  std::snprintf(ascii, sizeof ascii, "%2d", time->month);
  std::string text = base::fullWidthDigits(ascii) + base::sjis("月");
  std::snprintf(ascii, sizeof ascii, "%2d", time->day);
  text += base::fullWidthDigits(ascii) + base::sjis("日");
  std::snprintf(ascii, sizeof ascii, "%2d", time->hour);
  text += base::fullWidthDigits(ascii) + base::sjis("時");
  std::snprintf(ascii, sizeof ascii, "%02d", time->minute);
  text += base::fullWidthDigits(ascii) + base::sjis("分");
  summary.dateText = text;
  return summary;
}

}  // namespace torvane::ui
