#pragma once
// Process-level fields and the input the window procedure records for the waits.

#include "platform/message.h"

#include <cstdint>
#include <array>
#include <filesystem>
#include <string>

namespace torvane::host {

struct EngineTimer {
  bool running = false;
  uint32_t lastTick = 0;
};

struct HostState {
  std::filesystem::path tempFolder;
  bool cdFadeOff = false;
  bool debugMode = false;
  bool fullScreen = false;
  // The two lines of the version box (Shift-JIS); versionstr replaces them.
  std::array<std::string, 2> versionTexts{"Torvane Version 2.6", "Torvane - a visual novel interpreter"};

  platform::MessageQueue queue;
  EngineTimer engineTimer;
  // Set while a wait is waiting for the player; headless input lines timed `wait` arrive then.
  bool waitingForPlayer = false;

  // Written by the window procedure.
  platform::MessageKind lastMessage = platform::MessageKind::Paint;
  int lastWheelDelta = 0;
  int clickX = 0;
  int clickY = 0;
  bool clickFlag = false;
  bool rightClickFlag = false;
};

}  // namespace torvane::host
