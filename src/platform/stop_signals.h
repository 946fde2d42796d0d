#pragma once
// SIGINT, SIGTERM and SIGHUP (Control-C, kill, a closed terminal or a logout) end the run as a
// confirmed close does, without asking. The handler only notes the signal and ends a message
// box's helper; the pumps and the executor look at the note and unwind, so the end of the run
// is the ordinary one.

#include <string>

namespace torvane::platform {

// Installed once at start. A second signal of the same kind ends the process at once, for a
// run stuck where nothing looks (a plug-in that never returns): the lock file and the
// temporary folder are still removed, the dumps are not written.
void catchStopSignals();

// The signal that asked the run to end; 0 when none did.
int pendingStopSignal();

// Ends the run (ProgramExit, status 128 + the signal) when a stop signal came.
void checkStopSignal();

// What the end at once still removes: the lock file, named in the folder open as
// `folderDescriptor` and open itself as `descriptor`, and the temporary folder. Given while
// they exist, forgotten before they are removed the ordinary way.
void removeLockFileAtAbruptEnd(int folderDescriptor, const std::string& name, int descriptor);
void forgetLockFileAtAbruptEnd();
void removeFolderAtAbruptEnd(const std::string& path);
void forgetFolderAtAbruptEnd();

}  // namespace torvane::platform
