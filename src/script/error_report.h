#pragma once
// The text the error routine shows: the message, the file and line of the ScriptCursor and the
// last lines of script before it.

#include "base/game_files.h"
#include "script/script_state.h"

#include <string>
#include <vector>

namespace torvane::script {

// An excerpt line longer than this is cut (at a character boundary): a line of a megabyte
// would bury the report.
inline constexpr size_t kExcerptLineBytes = 300;

struct ScriptPosition {
  int file = 0;  // the number of the plain file; 0 for a single-file script
  int line = 1;  // counted from the start of that file
};

ScriptPosition positionOf(const ScriptState& script, int offset);
// The positions of many offsets in one pass over the script; the offsets come in ascending order.
std::vector<ScriptPosition> positionsOf(const ScriptState& script, const std::vector<int>& ascendingOffsets);
// "3.txt", "03.txt" (whichever the game has) or the single file's name.
std::string scriptFileName(const ScriptState& script, const base::GameFiles& files, int file);

struct ErrorReport {
  std::string positionLine;  // "3.txt line:1\n"
  std::string excerpt;       // the lines before the cursor, marked with '|' and '>'
};

// Shift-JIS, as the script is. A cursor past the text of the last script file (the end of the
// script reached) is reported at the end of that file's last line.
ErrorReport composeErrorReport(const ScriptState& script, const base::GameFiles& files);

}  // namespace torvane::script
