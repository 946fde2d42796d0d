#include "text/waits.h"

#include "graphics/compose.h"
#include "graphics/scene.h"
#include "engine/engine.h"
#include "loop/message_pump.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/lexer.h"

#include <algorithm>

namespace torvane::text {

using platform::MessageKind;

void timedWait(Engine& engine, uint32_t milliseconds, Interruptible interruptible) {
  loop::removePendingMessages(engine, [](const platform::Message& message) {
    return message.kind == MessageKind::LeftButtonUp || message.kind == MessageKind::Char;
  });
  const bool canInterrupt = interruptible == Interruptible::Yes;
  uint32_t deadline = engine.platform.milliseconds() + milliseconds;
  bool returnSeenPressed = false;
  while (static_cast<int32_t>(engine.platform.milliseconds() - deadline) < 0) {
    if (engine.script.resetRequested) return;
    // In skip mode, or with the skip key held, an interruptible wait ends after this turn. A
    // held key repeats and the timer ticks, so the key is seen even in a turn without input.
    const bool lastTurn = canInterrupt && (engine.script.skipMode || loop::skipKeyHeld(engine));
    if (lastTurn ? loop::pumpOne(engine) : loop::pumpOneUntil(engine, deadline)) {
      if (canInterrupt && engine.host.lastMessage == MessageKind::LeftButtonUp) return;
      // A press and release of Return ends either kind of wait.
      if (engine.platform.isKeyHeld(platform::key::Return)) returnSeenPressed = true;
      else if (returnSeenPressed) return;
    }
    if (canInterrupt && (engine.script.skipMode || loop::skipKeyHeld(engine))) return;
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

int64_t shownCellWait(const graphics::Surface& surface) {
  if (surface.cell_wait != -1) return surface.cell_wait;
  if (surface.cell < 0 || surface.cell >= static_cast<int>(surface.cell_waits.size())) return graphics::kNeverAdvance;
  return surface.cell_waits[static_cast<size_t>(surface.cell)];
}

// Whether the tick can ever bring the sprite to the end of its animation; one that cannot
// would hold the game for ever, so spwait does not wait for it.
bool canReachAnimationEnd(const graphics::SpriteSlot& sprite) {
  const graphics::Surface& surface = sprite.surface;
  return !sprite.name.empty() && sprite.visible != 0 && surface.hasImage() && surface.cell_count > 1 &&
         (surface.anim_mode == graphics::kLoop || surface.anim_mode == graphics::kStopAtLast ||
          surface.anim_mode == graphics::kPingPong) &&
         shownCellWait(surface) < graphics::kNeverAdvance;
}

template <typename Condition>
void waitInSteps(Engine& engine, Condition done) {
  while (!done() && !engine.script.resetRequested) timedWait(engine, 1, Interruptible::No);
}

void spwaitCommand(Engine& engine) {
  graphics::SpriteSlot* sprite = graphics::spriteAt(engine, script::readNumExpr(engine));
  if (!sprite || !canReachAnimationEnd(*sprite)) return;
  graphics::Surface& surface = sprite->surface;
  const int last = surface.cell_count - 1;
  if (surface.anim_mode != graphics::kStopAtLast) waitInSteps(engine, [&] { return surface.cell != 0; });
  if (surface.anim_mode == graphics::kPingPong) waitInSteps(engine, [&] { return surface.cell == 0; });
  else waitInSteps(engine, [&] { return surface.cell == last; });
  const auto cellTime = static_cast<uint32_t>(std::max<int64_t>(shownCellWait(surface), 0));
  if (surface.anim_mode == graphics::kStopAtLast) {
    timedWait(engine, cellTime, Interruptible::No);
    return;
  }
  // The end cell stays for its own time without moving on, then the animation starts afresh.
  const int cellWait = surface.cell_wait;
  surface.cell_wait = 99999;
  timedWait(engine, cellTime, Interruptible::No);
  surface.cell_wait = cellWait;
  surface.anim_clock = engine.platform.milliseconds();
}

void resettimerCommand(Engine& engine) { engine.waits.timerBase = engine.platform.milliseconds(); }

void gettimerCommand(Engine& engine) {
  int number = script::readNumericVariable(engine, "gettimerの引数は数字変数です。");
  engine.variables.setNum(number, static_cast<int32_t>(engine.platform.milliseconds() - engine.waits.timerBase));
}

void waittimerCommand(Engine& engine) {
  const uint32_t deadline = engine.waits.timerBase + static_cast<uint32_t>(script::readNumExpr(engine));
  while (engine.platform.milliseconds() < deadline && !engine.script.resetRequested) {
    loop::pumpOneUntil(engine, deadline);
    graphics::idleTick(engine);
  }
}

constexpr script::CommandRow kRows[] = {
    {"delay", delayCommand},            // wait so many milliseconds; a click ends it early
    {"gettimer", gettimerCommand},      // milliseconds since resettimer
    {"resettimer", resettimerCommand},  // start the timer again from zero
    {"spwait", spwaitCommand},          // wait until the sprite's animation has played to its end
    {"wait", waitCommand},              // wait so many milliseconds
    {"waittimer", waittimerCommand},    // wait until the timer has reached so many milliseconds
};

}  // namespace

}  // namespace torvane::text

namespace torvane::script {
std::span<const CommandRow> waitCommands() { return text::kRows; }
}  // namespace torvane::script
