#pragma once
// Settings of the special subroutines the executor and the text engine call, the user command
// list, and the switches of the error routine.

#include <string>
#include <vector>

namespace torvane::script {

struct Subroutines {
  std::vector<std::string> userCommands;  // defsub names in registration order, lower case
  bool textGosubOn = false;
  std::string textGosubLabel;
  bool pretextOn = false;
  std::string pretextLabel;
};

struct ErrorSettings {
  bool errorSave = false;
  bool noLoadError = false;
};

}  // namespace torvane::script
