#pragma once
// The static check of a game's script for its author: what would stop or mislead a run, found
// without running it.

#include "base/game_files.h"
#include "script/script_state.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace torvane::check {

enum class Severity { Warning, Error };

struct Finding {
  int offset = 0;  // into the ScriptBuffer
  Severity severity = Severity::Error;
  std::string message;  // UTF-8
  std::optional<int> otherOffset;  // a second place the finding names: its FILE:LINE ends the message
};

// The findings of a loaded script, in ascending offset order; `files` are the game's, where the
// names of resources are looked up.
std::vector<Finding> checkScript(const script::ScriptState& script, const base::GameFiles& files);

// Loads the script of the game folder as a run does, writes one line a finding
// ("3.txt:120: error: ...") and a summary line to `out`; gives the exit status, 0 when no
// finding is an error and 1 otherwise.
int checkGame(const std::filesystem::path& gameFolder, std::ostream& out);

}  // namespace torvane::check
