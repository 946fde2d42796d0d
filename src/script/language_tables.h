#pragma once
// The tables of the script language's own commands, merged into languageCommands().

#include "script/command_table.h"

namespace torvane::script {

std::span<const CommandRow> controlCommands();
std::span<const CommandRow> subroutineCommands();
std::span<const CommandRow> arithmeticCommands();
std::span<const CommandRow> stringCommands();
std::span<const CommandRow> environmentCommands();
std::span<const CommandRow> fileCommands();
std::span<const CommandRow> dialogCommands();

}  // namespace torvane::script
