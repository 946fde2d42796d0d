#pragma once
// The index of the built-in command names, in the fixed order the dispatcher matches them.

#include <array>
#include <cstddef>
#include <string_view>

namespace torvane::script {

struct CommandIndexEntry {
  std::string_view name;
  bool definitionOnly;
};

inline constexpr size_t kBuiltInCommandCount = 400;
extern const std::array<CommandIndexEntry, kBuiltInCommandCount> kCommandIndex;

// Whether the command of that name only moves the script position or changes variables and the
// CallStack, never waiting: the page stays empty and the next statement is a save point again.
bool commandLeavesPageEmpty(std::string_view name);

}  // namespace torvane::script
