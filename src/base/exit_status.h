#pragma once
// How a run ends. Library code never calls exit: it throws ProgramExit and the host decides.

#include <stdexcept>

namespace torvane::base {

enum class ExitStatus : int {
  Normal = 0,          // `end` or a confirmed close
  ScriptError = 1,
  BadUsage = 2,
  TimeLimit = 3,       // --time-limit ran out
  InputExhausted = 4,  // headless input ran out while the engine waited for the player
  CouldNotStart = 5,   // no temporary folder, no fonts, no memory, another copy holds the game
  InternalError = 6,   // a fault of the program itself, not of the game, the player or the system
  Signalled = 128,     // plus the number of the signal that ended the run, as shells report it
};

struct ProgramExit {
  ExitStatus status;
  int signal = 0;  // for Signalled
  int code() const { return static_cast<int>(status) + signal; }
};

// What the system did not give the run: a display, a window, fonts, a lock, a temporary folder.
// It ends the run as "could not start"; any other exception that reaches the host is a fault of
// the program.
struct StartFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace torvane::base
