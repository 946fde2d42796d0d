#include "text/text_log.h"

#include "base/scoped_value.h"
#include "graphics/image_loader.h"
#include "engine/engine.h"

namespace torvane::text {

void logAppend(Engine& engine, char byte) {
  TextLog& log = engine.log;
  if (!log.logEnabled) return;
  // A page cannot outgrow its buffer: what does not fit is not kept.
  if (log.current.size() < kLogPageCapacity - 1) log.current += byte;
  log.committed = false;
}

void logCharacter(Engine& engine, std::string_view bytes) {
  TextLog& log = engine.log;
  // A character goes in whole or not at all, so a full page never ends in half of one.
  if (log.logEnabled && log.current.size() + bytes.size() > kLogPageCapacity - 1) {
    log.committed = false;
    return;
  }
  for (char byte : bytes) logAppend(engine, byte);
}

void commitLogPage(Engine& engine) {
  TextLog& log = engine.log;
  if (!log.logEnabled || log.committed) return;
  log.committed = true;
  if (!log.current.empty()) log.pages.push_back(log.current);
  log.current.clear();
  // A limit below one keeps no page at all, and an empty list has nothing to drop.
  if (log.pageCount() > log.maxPages && !log.pages.empty()) log.pages.pop_front();
}

void clearLog(Engine& engine) {
  TextLog& log = engine.log;
  log.pages.clear();
  log.current.clear();
  log.committed = false;
  commitLogPage(engine);
}

std::optional<std::string> pageText(const Engine& engine, int n) {
  const TextLog& log = engine.log;
  if (n == 0) return log.current;
  if (n < 0 || n > log.pageCount()) return std::nullopt;
  return log.pages[static_cast<size_t>(log.pageCount() - n)];
}

void loadLookbackButtons(Engine& engine) {
  base::ScopedValue placeholders(engine.graphics.loader.dummyOnMissing, true);
  const char* files[4] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
  for (size_t i = 0; i < 4; ++i) {
    graphics::reset(engine.log.buttonImages[i]);
    graphics::load_image(engine, engine.log.buttonImages[i], files[i]);
  }
}

}  // namespace torvane::text
