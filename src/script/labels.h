#pragma once
// The label table, label references and jumps.

#include <string>

namespace torvane {
class Engine;
}

namespace torvane::script {

// Builds the label table from the whole ScriptBuffer.
void scanLabels(Engine& engine);
// A label reference at the ScriptCursor: `*name`, or a string whose text begins with '*'.
// Gives the name without '*' (lower case for the `*name` form).
std::string readLabel(Engine& engine);
// Index into the label table, or -1. The name is compared in lower case.
int findLabel(const Engine& engine, const std::string& name);
// Moves the ScriptCursor to the label and adds it to the label log.
void jumpToLabel(Engine& engine, const std::string& name);
// Reads the label reference at the ScriptCursor and jumps to it.
void jumpToLabelAtCursor(Engine& engine);

}  // namespace torvane::script
