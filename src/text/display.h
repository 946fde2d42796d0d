#pragma once

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::text {

// Where a display line came from: the rest of a script line, or a string (`puttext`).
enum class LineSource { Script, String };

// Shows one display line (Shift-JIS with inline controls).
void displayText(Engine& engine, const std::string& line, LineSource source = LineSource::Script);
// Ends the current line of the window (`br`).
void breakLine(Engine& engine);
// Before each statement: unread text ends skip mode (`kidokumode`), and the statement is now read.
void noteStatementRead(Engine& engine, int offset);

}  // namespace torvane::text
