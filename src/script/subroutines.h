#pragma once
// Settings of the special subroutines the executor and the text engine call, the user command
// list, and the switches of the error routine.

#include <string>
#include <vector>

namespace torvane::script {

// The kind of the last wait run without textgosub.
enum class WaitKind { Click = 0, Page = 1, Choice = 2 };

struct Subroutines {
  std::vector<std::string> userCommands;  // defsub names in registration order, lower case
  bool textGosubOn = false;
  std::string textGosubLabel;
  bool pretextOn = false;
  std::string pretextLabel;
  std::string rightClickLabel;  // rgosub
  // -2 off, -1 lookback, 0 window erase, 1 system menu, 2 the rgosub subroutine.
  int rightClickMode = 0;
  bool loadGosubOn = false;
  std::string loadGosubLabel;

  // Set when the right click called the rgosub subroutine; `return` then re-issues the wait
  // it interrupted, chosen by lastWaitKind.
  bool subroutineEntered = false;
  WaitKind lastWaitKind = WaitKind::Click;
};

struct ErrorSettings {
  bool errorSave = false;
  bool noLoadError = false;
};

}  // namespace torvane::script
