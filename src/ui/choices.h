#pragma once
// The choice loop: choices written into the text window (or, in menu mode, centred over the
// tinted scene), the one under the pointer lit, Up and Down walking the pointer over them, a
// click or Return picking one.

#include <string>
#include <vector>

namespace torvane {
class Engine;
}

namespace torvane::ui {

// The index of the picked choice; −1 when the menu was cancelled or the right-click menu left
// the choice (a subroutine, a reset, a loaded game); 0 when a reset was requested meanwhile.
int chooseOne(Engine& engine, const std::vector<std::string>& texts, int startColumn, int startLine);

}  // namespace torvane::ui
