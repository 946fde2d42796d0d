#pragma once
// The variable editor of debug mode, reached through the menu's version item: two numeric
// entries, a variable number and its new value.

namespace torvane {
class Engine;
}

namespace torvane::script {

// Cancel in either entry abandons the edit.
void runVariableEditor(Engine& engine);

}  // namespace torvane::script
