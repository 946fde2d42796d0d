#pragma once

#include "script/executor.h"
#include "script/offset_cache.h"

#include <string>

namespace torvane::script {

// Runs the command `name` (lower case) whose arguments follow the ScriptCursor: a user command,
// a built-in one, a voice shortcut, or the unknown-command error.
void dispatchCommand(Engine& engine, const std::string& name, Phase phase);

// What the command statement at the ScriptCursor runs, resolved once per offset.
ResolvedCommand resolveCommandAtCursor(Engine& engine);
// Runs that statement.
void runCommandStatement(Engine& engine, const ResolvedCommand& command, Phase phase);

}  // namespace torvane::script
