#pragma once
// The index of the built-in commands: every subsystem's table merged into one list, so what the
// code knows about a command is read from its row.

#include "script/command_table.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace torvane::script {

// Every built-in command, in the order of the tables.
std::span<const CommandRow> builtInCommands();
// The place in builtInCommands() of the command with this name (lower case).
std::optional<uint16_t> builtInCommandNumber(std::string_view name);
// Its row, or null when no built-in command has the name.
const CommandRow* findBuiltInCommand(std::string_view name);

}  // namespace torvane::script
