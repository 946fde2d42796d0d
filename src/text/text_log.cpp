#include "text/text_log.h"

#include "host/engine.h"

namespace torvane::text {

void logCharacter(Engine& engine, const char* twoBytes) {
  engine.text.logPage += twoBytes[0];
  if (twoBytes[1] != 0) engine.text.logPage += twoBytes[1];
}

void logLineFeed(Engine& engine) { engine.text.logPage += '\n'; }

void commitLogPage(Engine& engine) {
  TextState& text = engine.text;
  if (text.logPage.empty()) return;
  text.logPages.push_back(std::move(text.logPage));
  text.logPage.clear();
}

void discardLog(Engine& engine) {
  engine.text.logPages.clear();
  engine.text.logPage.clear();
}

const std::string& currentLogPage(const Engine& engine) { return engine.text.logPage; }

int logPageCount(const Engine& engine) { return static_cast<int>(engine.text.logPages.size()); }

}  // namespace torvane::text
