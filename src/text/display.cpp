#include "text/display.h"

#include "host/engine.h"

namespace torvane::text {

// Until glyphs and the text window exist, a display line is recorded as it would be shown.
void displayText(Engine& engine, const std::string& line) { engine.text.displayedLines.push_back(line); }

}  // namespace torvane::text
