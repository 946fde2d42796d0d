#pragma once
// How a run ends. Library code never calls exit: it throws ProgramExit and the host decides.

namespace torvane::base {

enum class ExitStatus : int {
  Normal = 0,          // `end` or a confirmed close
  ScriptError = 1,
  BadUsage = 2,
  TimeLimit = 3,       // --time-limit ran out
  InputExhausted = 4,  // headless input ran out while the engine waited for the player
  CouldNotStart = 5,   // no temporary folder, no fonts, no memory, another copy holds the game
  Signalled = 128,     // plus the number of the signal that ended the run, as shells report it
};

struct ProgramExit {
  ExitStatus status;
  int signal = 0;  // for Signalled
  int code() const { return static_cast<int>(status) + signal; }
};

}  // namespace torvane::base
