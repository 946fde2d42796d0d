#include "text/waits.h"

#include "graphics/compose.h"
#include "host/engine.h"
#include "host/message_pump.h"
#include "script/command_table.h"
#include "script/lexer.h"

namespace torvane::text {

using platform::MessageKind;

bool skipKeyHeld(Engine& engine) {
  if (!engine.platform.isKeyHeld(platform::key::Control)) return false;
  return !engine.host.switches.ctrlAlt || engine.platform.isKeyHeld(platform::key::Alt);
}

void timedWait(Engine& engine, uint32_t milliseconds, Interruptible interruptible) {
  host::removePendingMessages(engine, [](const platform::Message& message) {
    return message.kind == MessageKind::LeftButtonUp || message.kind == MessageKind::Char;
  });
  const bool canInterrupt = interruptible == Interruptible::Yes;
  uint32_t deadline = engine.platform.milliseconds() + milliseconds;
  bool returnSeenPressed = false;
  while (static_cast<int32_t>(engine.platform.milliseconds() - deadline) < 0) {
    if (engine.script.resetRequested) return;
    if (host::pumpOne(engine)) {
      if (canInterrupt && engine.host.lastMessage == MessageKind::LeftButtonUp) return;
      if (canInterrupt && skipKeyHeld(engine)) return;
      // A press and release of Return ends either kind of wait.
      if (engine.platform.isKeyHeld(platform::key::Return)) returnSeenPressed = true;
      else if (returnSeenPressed) return;
    }
    if (canInterrupt && engine.script.skipMode) return;
    graphics::idleTick(engine);
  }
}

namespace {

void waitCommand(Engine& engine) {
  timedWait(engine, static_cast<uint32_t>(script::readNumExpr(engine)), Interruptible::No);
}

void delayCommand(Engine& engine) {
  timedWait(engine, static_cast<uint32_t>(script::readNumExpr(engine)), Interruptible::Yes);
}

constexpr script::CommandRow kRows[] = {
    {"delay", delayCommand},  // wait so many milliseconds; a click ends it early
    {"wait", waitCommand},    // wait so many milliseconds
};

}  // namespace

}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> waitCommands() { return text::kRows; }
}  // namespace torvane::script
