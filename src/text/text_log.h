#pragma once
// The text log: what the text window showed, page by page, and the lookback screen that shows
// earlier pages again.

#include <optional>
#include <string>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::text {

// Appends one byte to the page being written (while the log is on).
void logAppend(Engine& engine, char byte);
// Appends the bytes of a drawn cell.
void logCharacter(Engine& engine, std::string_view bytes);
// Pushes the page being written as the newest page, once, and starts a new one.
void commitLogPage(Engine& engine);
void clearLog(Engine& engine);
// Page n counted back from the newest (1); 0 is the page being written. None when the log is
// shorter.
std::optional<std::string> pageText(const Engine& engine, int n);

// The lookback screen; 1 after it was shown, 0 when the log is empty or a reset was requested.
int lookback(Engine& engine);

// The engine-start button images: uoncur.bmp, uoffcur.bmp, doncur.bmp, doffcur.bmp, a small
// black image standing for a missing one.
void loadLookbackButtons(Engine& engine);

}  // namespace torvane::text
