#pragma once
// The scripted input of headless runs: one event a line, a timing then an action.
//   +MS ACTION    deliver MS virtual milliseconds after the previous event was delivered
//   wait ACTION   deliver when the engine next waits for the player

#include "platform/platform.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::platform {

struct InputEvent {
  enum class Timing { After, Wait };
  enum class Action { Click, RightClick, Move, Wheel, Key, KeyDown, KeyUp, Char, Menu, Answer, Type, Close,
                      FocusOut, FocusIn };

  Timing timing = Timing::Wait;
  uint32_t delay = 0;  // for Timing::After
  Action action = Action::Click;
  int x = 0, y = 0;          // Click, RightClick, Move
  int wheelDelta = 0;        // Wheel
  int virtualKey = 0;        // Key, KeyDown, KeyUp
  uint32_t character = 0;    // Char, and the character a Key types (0 for none)
  int commandId = 0;         // Menu
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;  // Answer
  std::string text;          // Type: UTF-8
  int line = 0;              // line number in the input file
};

struct InputScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws InputScriptError naming the line of the first malformed event.
std::vector<InputEvent> parseInputScript(std::string_view text);

}  // namespace torvane::platform
