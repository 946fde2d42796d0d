/*
 * Joins the command tables of all the listed subsystems into one numbered list with a lookup by
 * name. The first lookup builds it, and later ones share the same unchanging copy. A number is
 * simply a row's place in the list, and both finders rest on that.
 */
#include "script/command_index.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace torvane::script {

namespace {

struct CommandIndex {
  std::vector<CommandRow> rows;
  // The keys only view the names, so the tables' text must outlive the index.
  std::unordered_map<std::string_view, uint16_t> numbers;  // name -> place in rows
};

CommandIndex buildIndex() {
  CommandIndex index;
  // Table order sets the numbers: a row added to an early table shifts every row after it.
  for (auto table :
       {executorCommands(), variableCommands(), errorCommands(), waitCommands(), clickCommands(), trapCommands(),
        logCommands(), windowCommands(), menuCommands(), archiveCommands(), controlCommands(), subroutineCommands(),
        arithmeticCommands(), stringCommands(), environmentCommands(), fileCommands(), dialogCommands(),
        graphicsCommands(), sceneCommands(), effectCommands(), fontCommands(), textWindowCommands(),
        textFieldCommands(), textDisplayCommands(), screenEffectCommands(), imageUtilityCommands(), choiceCommands(),
        systemMenuCommands(), buttonCommands(), buttonWaitCommands(), soundCommands(), saveCommands(),
        pluginCommands(), pageSpriteCommands(), movieCommands()}) {
    for (const CommandRow& row : table) {
      // The size before the push is the new row's place, so the first row gets 0. Sixteen bits
      // hold at most 65536 rows.
      if (!index.numbers.emplace(row.name, static_cast<uint16_t>(index.rows.size())).second)
        throw std::logic_error("command " + std::string(row.name) + " has two rows");
      index.rows.push_back(row);
    }
  }
  return index;
}

const CommandIndex& commandIndex() {
  static const CommandIndex index = buildIndex();
  return index;
}

}  // namespace

std::span<const CommandRow> builtInCommands() { return commandIndex().rows; }

std::optional<uint16_t> builtInCommandNumber(std::string_view name) {
  auto found = commandIndex().numbers.find(name);
  if (found == commandIndex().numbers.end()) return std::nullopt;
  return found->second;
}

// The pointer stays valid because the rows never change once built.
const CommandRow* findBuiltInCommand(std::string_view name) {
  std::optional<uint16_t> number = builtInCommandNumber(name);
  return number ? &commandIndex().rows[*number] : nullptr;
}

}  // namespace torvane::script
