#pragma once
// Return frames on the CallStack, for every call into a script routine.

#include <cstdint>
#include <string>
#include <string_view>

namespace torvane {
class Engine;
}

namespace torvane::script {

// Pushes the ScriptCursor (a full CallStack is the caller's own overflow message) and jumps to
// the label.
void callLabel(Engine& engine, const std::string& label, std::string_view overflowMessageUtf8);

// The caller's position on top of the CallStack, for routines that read their caller's text
// (getparam, gettag); a stack without a return frame on top is the command's error.
int32_t& callerPosition(Engine& engine, std::string_view commandName);

}  // namespace torvane::script
