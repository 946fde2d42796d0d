#pragma once

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::text {

// Shows one display line built by the executor (Shift-JIS with inline controls).
void displayText(Engine& engine, const std::string& line);

}  // namespace torvane::text
