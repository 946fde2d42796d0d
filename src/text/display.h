#pragma once

#include "script/display_line.h"

#include <string>
#include <string_view>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::text {

struct TextState;

// A pixel on the screen.
struct PixelPoint {
  int x = 0;
  int y = 0;
};

// The top-left pixel of the cursor's cell (`column`, `line`); with `rubyRoom`, moved by the
// room ruby takes above (beside, in vertical writing) while it is on.
PixelPoint cursorCellPosition(const TextState& text, bool rubyRoom);

// A ruby group "(base/reading)": a reading longer than its base moves the base and what follows
// by half of `extra` each; the reading is spread over `span` pixels.
struct RubyGroupLayout {
  int extra = 0;
  int span = 0;
};
RubyGroupLayout rubyGroupLayout(const TextState& text, int baseUnits, int readingUnits);

// After a character that ends before `from`: how many of the characters that follow (within
// 128 bytes) must stay on its line by the kinsoku rules.
size_t kinsokuRunAfter(std::string_view line, size_t from);

// Shows a display line from the script.
void displayText(Engine& engine, const script::ScriptDisplayLine& line);
// Shows a display line that is not in the script (`puttext`, a wait issued again): under
// `textgosub` a `clickstr` wait ends it, as an `@` in it would.
void displayText(Engine& engine, const std::string& line);
// Ends the current line of the window (`br`).
void breakLine(Engine& engine);
// Whether the statement at `offset` carries its read flag.
bool isStatementRead(const Engine& engine, int offset);

}  // namespace torvane::text
