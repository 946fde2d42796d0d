#pragma once

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::text {

// Shows one display line built by the executor (Shift-JIS with inline controls).
void displayText(Engine& engine, const std::string& line);
// Ends the current line of the window (`br`).
void breakLine(Engine& engine);
// Before each statement: unread text ends skip mode (`kidokumode`), and the statement is now read.
void noteStatementRead(Engine& engine, int offset);

}  // namespace torvane::text
