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

}  // namespace torvane::script
