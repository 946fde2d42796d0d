#pragma once
// The text of the page the window shows, for the clipboard and for speech.

#include <cstddef>
#include <string>

namespace torvane {
class Engine;
}

namespace torvane::access {

// The page's text from byte `from` of its Shift-JIS record, as UTF-8: characters and "\n" line
// breaks (no ruby readings, tags or inline controls), without the breaks that end it.
std::string pageTextUtf8(const Engine& engine, size_t from = 0);

// Control+C: puts the page's text on the clipboard.
void copyPageText(Engine& engine);

}  // namespace torvane::access
