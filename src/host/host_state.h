#pragma once
// Process-level fields and the input the window procedure records for the waits.

#include "host/menu_state.h"
#include "platform/dialogs.h"
#include "platform/message.h"
#include "platform/platform.h"

#include <cstdint>
#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace torvane::host {

// Input switches that commands of the script turn on and the waits read.
struct InputSwitches {
  bool useWheel = false;     // usewheel: the wheel ends button waits
  bool useEscSpace = false;  // useescspc: Escape and Space end button waits
  bool ctrlAlt = false;      // ctrlalt: the skip key is Control together with Alt
  bool getFunction = false;  // getfunction: F1 ... F12 end button waits, and F10 keeps off the menu bar
};

struct HostState {
  std::filesystem::path tempFolder;
  bool debugMode = false;
  bool fullScreen = false;
  // --fullscreen (or full screen remembered from the last run): enter it as soon as the window
  // is first shown.
  bool fullScreenAtShow = false;
  // Where the window lay when the game was last played: put there before it is first shown.
  std::optional<platform::WindowPlacement> placementAtShow;
  bool resumeAtStart = false;  // --resume: the first game start loads the resume save
  bool shownOnce = false;  // the window has been shown (its state is worth remembering)
  // In full screen the menu bar is off the window unless the pointer is at the top or Alt was released.
  bool menuOffForFullScreen = false;
  bool menuHidden = false;  // deletemenu: the menu bar is never shown
  MenuState menu;
  // What the window was last given of the menu.
  unsigned menuRevisionGiven = ~0u;
  platform::MenuStrip menuStripGiven = platform::MenuStrip::None;
  InputSwitches switches;
  bool customCursor = false;  // mousecursor gave the pointer an image of the game's
  // Player comforts: muting while another window has the focus (the menu switch), and hiding
  // the pointer in full screen once it has rested for a while.
  bool muteWhenInactive = false;
  bool windowFocused = true;
  uint32_t pointerMovedAt = 0;
  platform::GamePoint pointerAt;
  bool pointerHideAsked = false;  // asked the window to hide it since it last moved
  // The two lines of the version box (Shift-JIS); versionstr replaces them.
  std::array<std::string, 2> versionTexts{"Torvane Version 2.6", "Torvane - a visual novel interpreter"};

  // Set while a plug-in's main entry runs: the window does not repaint itself from the ScreenSurface.
  bool paintSuspended = false;

  // Written by the window procedure.
  platform::MessageKind lastMessage = platform::MessageKind::Paint;
  uint32_t lastCharacter = 0;  // of the last message when it was a character message, else 0
  int lastWheelDelta = 0;
  // The pointer's position at the last mouse message; also the character code of a character
  // message and the wheel delta of a wheel message, as the window procedure records them.
  int clickX = 0;
  int clickY = 0;
  bool clickFlag = false;
  bool rightClickFlag = false;
  bool leftButtonHeld = false;  // between a left-button press and its release
  // Alt went down and no other key or button since: its release gives the menu bar the keyboard.
  bool altPressedAlone = false;

  // Forgets the clicks that arrived so far.
  void clearClicks() { clickFlag = rightClickFlag = false; }
};

}  // namespace torvane::host
