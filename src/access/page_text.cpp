/*
 * Trims a view of the engine's page record at both ends, leaving the record itself unchanged, and
 * converts only what remains to UTF-8.
 */
#include "access/page_text.h"

#include "base/cp932.h"
#include "engine/engine.h"

#include <algorithm>
#include <string_view>

namespace torvane::access {

std::string pageTextUtf8(const Engine& engine, size_t from) {
  std::string_view page = engine.text.shownText;
  // Clamped because remove_prefix beyond the end is undefined: with 10 bytes shown, a `from` of 12
  // removes 10 and the result is empty.
  page.remove_prefix(std::min(from, page.size()));
  while (!page.empty() && page.back() == '\n') page.remove_suffix(1);
  return base::scriptToUtf8(page);
}

void copyPageText(Engine& engine) { engine.platform.setClipboardText(pageTextUtf8(engine)); }

}  // namespace torvane::access
