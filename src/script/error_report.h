#pragma once
// The text the error routine shows: the message, the file and line of the ScriptCursor and the
// last lines of script before it.

#include "base/game_files.h"
#include "script/script_state.h"

#include <string>

namespace torvane::script {

struct ScriptPosition {
  int file = 0;
  int line = 1;
};

ScriptPosition positionOf(const ScriptState& script, int offset);

struct ErrorReport {
  std::string positionLine;  // "3.txt line:1\n"
  std::string excerpt;       // the lines before the cursor, marked with '|' and '>'
};

// Shift-JIS, as the script is.
ErrorReport composeErrorReport(const ScriptState& script, const base::GameFiles& files);

}  // namespace torvane::script
