#pragma once
// The event loop's fields, and what a message does: the host registers that when the engine is
// made, so the waits of every subsystem pump without knowing the window procedure.

#include "platform/message.h"

#include <cstdint>
#include <optional>

namespace torvane {
class Engine;
}

namespace torvane::loop {

struct EngineTimer {
  bool running = false;
  uint32_t lastTick = 0;
};

struct LoopHooks {
  // Before each poll of the platform (the window is given the menu bar as it stands).
  void (*beforePoll)(Engine&) = nullptr;
  // Sees each message as it is taken from the queue, before it is translated.
  void (*noteTaken)(Engine&, const platform::Message&) = nullptr;
  // The accelerator table: a message may become another.
  platform::Message (*translate)(const platform::Message&) = nullptr;
  // Does what the message means (the window procedure).
  void (*dispatch)(Engine&, const platform::Message&) = nullptr;
  // Copies the ScreenSurface to the window.
  void (*present)(Engine&) = nullptr;
  // From when the engine timer's tick has work to do (`now` when it has some already); none while
  // it has none coming.
  std::optional<uint32_t> (*timerWorkFrom)(Engine&, uint32_t now) = nullptr;
  // When the screen next changes by itself (an animated cell); none when it does not.
  std::optional<uint32_t> (*nextIdleChange)(Engine&) = nullptr;
  // A wait for the player begins.
  void (*playerWaited)(Engine&) = nullptr;
};

struct LoopState {
  platform::MessageQueue queue;
  EngineTimer engineTimer;
  // Set while a wait is waiting for the player; headless input lines timed `wait` arrive then.
  bool waitingForPlayer = false;
  bool waitEndsByItself = false;  // the wait for the player has a time-out
};

}  // namespace torvane::loop
