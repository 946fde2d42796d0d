/*
 * Joins the tables of the single command groups into one static vector on the first call, so the
 * returned span stays valid for later callers.
 */
#include "script/language_tables.h"

#include <vector>

namespace torvane::script {

std::span<const CommandRow> languageCommands() {
  static const std::vector<CommandRow> rows = [] {
    std::vector<CommandRow> merged;
    for (auto table : {controlCommands(), subroutineCommands(), arithmeticCommands(), stringCommands(),
                       environmentCommands(), fileCommands(), dialogCommands()})
      merged.insert(merged.end(), table.begin(), table.end());
    return merged;
  }();
  return rows;
}

}  // namespace torvane::script
