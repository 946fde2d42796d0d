#pragma once
// The text the error routine shows: the message, the file and line of the ScriptCursor and the
// last lines of script before it.

#include "base/game_files.h"
#include "script/script_state.h"

#include <string>

namespace torvane::script {

// An excerpt line longer than this is cut (at a character boundary): a line of a megabyte
// would bury the report.
inline constexpr size_t kExcerptLineBytes = 300;

struct ScriptPosition {
  int file = 0;  // the number of the plain file; 0 for a single-file script
  int line = 1;  // counted from the start of that file
};

ScriptPosition positionOf(const ScriptState& script, int offset);

struct ErrorReport {
  std::string positionLine;  // "3.txt line:1\n"
  std::string excerpt;       // the lines before the cursor, marked with '|' and '>'
};

// Shift-JIS, as the script is. A cursor past the text of the last script file (the end of the
// script reached) is reported at the end of that file's last line.
ErrorReport composeErrorReport(const ScriptState& script, const base::GameFiles& files);

}  // namespace torvane::script
