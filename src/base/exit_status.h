#pragma once
// How a run ends. Library code never calls exit: it throws ProgramExit and the host decides.

namespace torvane::base {

enum class ExitStatus : int {
  Normal = 0,          // `end` or a confirmed close
  ScriptError = 1,
  BadUsage = 2,
  TimeLimit = 3,       // --time-limit ran out
  InputExhausted = 4,  // headless input ran out while the engine waited for the player
};

struct ProgramExit {
  ExitStatus status;
};

}  // namespace torvane::base
