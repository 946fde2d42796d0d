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
// Commands of this interpreter's own beyond the index, matched after it.
inline constexpr std::array<CommandIndexEntry, 1> kExtensionCommands = {{
    {"wordwrap", true},
}};

}  // namespace torvane::script
