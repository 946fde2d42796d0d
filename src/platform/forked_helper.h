#pragma once
// A library may fork a copy of the process for a moment without starting another program: the
// window system's message box runs in such a helper, which the library waits for. A helper must
// never outlive the run (it would keep the dialog on screen and hold the lock), and a stop
// signal must not leave the run waiting for one.

namespace torvane::platform {

// Installed once at start, before any helper can be forked.
void guardForkedHelpers();

// While it lives, a process forked from here on is the helper: it dies when the run does, and
// `endForkedHelper` ends it.
class ForkedHelperScope {
 public:
  ForkedHelperScope();
  ~ForkedHelperScope();
  ForkedHelperScope(const ForkedHelperScope&) = delete;
  ForkedHelperScope& operator=(const ForkedHelperScope&) = delete;
};

// Ends the helper now, and any helper forked afterwards as soon as it starts. Safe in a signal
// handler.
void endForkedHelper();

}  // namespace torvane::platform
