#pragma once
// SIGINT, SIGTERM and SIGHUP (Control-C, kill, a closed terminal or a logout) end the run as a
// confirmed close does, without asking. The handler only notes the signal; the pumps and the
// executor look at the note and unwind, so the end of the run is the ordinary one.

namespace torvane::platform {

// Installed once at start. A second signal of the same kind ends the process at once, for a
// run stuck where nothing looks (a modal message box of the window system).
void catchStopSignals();

// The signal that asked the run to end; 0 when none did.
int pendingStopSignal();

// Ends the run (ProgramExit, status 128 + the signal) when a stop signal came.
void checkStopSignal();

}  // namespace torvane::platform
