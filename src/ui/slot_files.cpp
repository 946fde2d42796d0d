#include "ui/slot_files.h"

#include "base/cp932.h"
#include "engine/engine.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace torvane::ui {

std::string fullWidthDigits(const std::string& ascii) {
  std::string result;
  for (char byte : ascii) {
    if (byte >= '0' && byte <= '9') {
      static const std::string digits = base::sjis("０１２３４５６７８９");
      result += digits.substr(static_cast<size_t>(byte - '0') * 2, 2);
    } else if (byte == ' ') {
      result += base::sjis("　");
    } else {
      result += byte;
    }
  }
  return result;
}

SlotSummary slotSummary(const Engine& engine, int slot) {
  SlotSummary summary;
  const std::optional<std::filesystem::path> path = engine.files.find("save" + std::to_string(slot) + ".dat");
  if (!path) return summary;
  std::error_code error;
  const auto written = std::filesystem::last_write_time(*path, error);
  if (error) return summary;
  summary.exists = true;
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
  std::tm local{};
  localtime_r(&seconds, &local);
  char ascii[32];
  std::snprintf(ascii, sizeof ascii, "%2d", local.tm_mon + 1);
  std::string text = fullWidthDigits(ascii) + base::sjis("月");
  std::snprintf(ascii, sizeof ascii, "%2d", local.tm_mday);
  text += fullWidthDigits(ascii) + base::sjis("日");
  std::snprintf(ascii, sizeof ascii, "%2d", local.tm_hour);
  text += fullWidthDigits(ascii) + base::sjis("時");
  std::snprintf(ascii, sizeof ascii, "%02d", local.tm_min);
  text += fullWidthDigits(ascii) + base::sjis("分");
  summary.dateText = text;
  return summary;
}

}  // namespace torvane::ui
