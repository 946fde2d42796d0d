#include "loop/message_pump.h"

#include "base/interface_words.h"
#include "engine/engine.h"

#include <algorithm>

namespace torvane::loop {

namespace {

constexpr uint32_t kEngineTimerPeriod = 10;
constexpr uint32_t kTurnSleep = 2;
// Even with nothing to wait for, a sleeping wait looks up now and then.
constexpr int64_t kLongestSleep = 1000;

// The engine timer posts at most one pending timer message, as a system timer does.
void postTimerIfDue(Engine& engine) {
  EngineTimer& timer = engine.loop.engineTimer;
  if (!timer.running) return;
  uint32_t now = engine.platform.milliseconds();
  if (now - timer.lastTick < kEngineTimerPeriod) return;
  timer.lastTick = now;
  auto& queue = engine.loop.queue;
  bool pending = std::any_of(queue.begin(), queue.end(),
                             [](const platform::Message& message) { return message.kind == platform::MessageKind::Timer; });
  if (!pending) queue.push_back({platform::MessageKind::Timer});
}

bool isKeyboardMessage(const platform::Message& message) {
  using platform::MessageKind;
  return message.kind == MessageKind::Char || message.kind == MessageKind::KeyDown ||
         message.kind == MessageKind::KeyUp;
}

// Milliseconds from now to `time`, for times at most a few weeks away on either side.
int64_t until(uint32_t time, uint32_t now) { return static_cast<int32_t>(time - now); }

// Whether the tick at hand has work: work due from `workFrom` is the next tick's once that tick
// may find it due.
bool tickHasWork(std::optional<uint32_t> workFrom, uint32_t now) {
  return workFrom && until(*workFrom, now) <= kEngineTimerPeriod;
}

// How long the turns from now on surely bring nothing new, up to `wakeBy`.
int64_t quietSpan(Engine& engine, std::optional<uint32_t> wakeBy) {
  if (!engine.loop.queue.empty()) return 0;
  const uint32_t now = engine.platform.milliseconds();
  int64_t span = wakeBy ? std::min(kLongestSleep, until(*wakeBy, now)) : kLongestSleep;
  const EngineTimer& timer = engine.loop.engineTimer;
  if (timer.running) {
    const std::optional<uint32_t> workFrom = engine.hooks.loop.timerWorkFrom(engine, now);
    if (tickHasWork(workFrom, now))
      span = std::min(span, until(timer.lastTick + kEngineTimerPeriod, now));
    else if (workFrom)
      span = std::min(span, until(*workFrom - kEngineTimerPeriod, now));
  }
  if (const std::optional<uint32_t> cell = engine.hooks.loop.nextIdleChange(engine)) span = std::min(span, until(*cell, now));
  if (const std::optional<uint32_t> quiet =
          engine.platform.quietMilliseconds(playerIsWaitedFor(engine), engine.loop.waitEndsByItself))
    span = std::min<int64_t>(span, *quiet);
  return span;
}

// A tick that had nothing to do woke no one, yet the timer's ticks stay where they would have
// fallen had each woken the wait: on the first poll at which it was due, the polls coming every
// `turn` ms after `origin`. Ticks from `now` on are the next poll's.
void keepTimerGrid(Engine& engine, uint32_t origin, uint32_t turn) {
  EngineTimer& timer = engine.loop.engineTimer;
  if (!timer.running) return;
  const uint32_t now = engine.platform.milliseconds();
  for (;;) {
    const int64_t turns = std::max<int64_t>(1, (until(timer.lastTick + kEngineTimerPeriod, origin) + turn - 1) / turn);
    const uint32_t tick = origin + static_cast<uint32_t>(turns * turn);
    if (until(tick, now) >= 0) return;
    timer.lastTick = tick;
  }
}

bool pollAndHandle(Engine& engine, const KeyboardFocus* focus) {
  const LoopHooks& hooks = engine.hooks.loop;
  hooks.beforePoll(engine);
  pollPlatform(engine);
  postTimerIfDue(engine);
  if (engine.loop.queue.empty()) return false;
  hooks.noteTaken(engine, engine.loop.queue.front());
  platform::Message message = hooks.translate(engine.loop.queue.front());
  engine.loop.queue.pop_front();
  if (focus && isKeyboardMessage(message))
    (*focus)(message);
  else
    hooks.dispatch(engine, message);
  return true;
}

// The turns of a loop poll 2 ms into each turn of `kTurnSleep + afterTurn` ms; the first poll
// that can see anything new is the one slept to.
bool pumpAtFirstPollThatMatters(Engine& engine, std::optional<uint32_t> wakeBy, const KeyboardFocus* focus,
                                uint32_t afterTurn) {
  const uint32_t turn = kTurnSleep + afterTurn;
  const int64_t span = quietSpan(engine, wakeBy);
  const int64_t laterTurns = std::max<int64_t>(0, (span - kTurnSleep + turn - 1) / turn);
  const uint32_t sleptFrom = engine.platform.milliseconds();
  engine.platform.waitForInput(static_cast<uint32_t>(kTurnSleep + laterTurns * turn));
  keepTimerGrid(engine, sleptFrom + kTurnSleep - turn, turn);
  return pollAndHandle(engine, focus);
}

}  // namespace

bool playerIsWaitedFor(const Engine& engine) {
  // A confirmed reset ends the wait at its next look at the flag: the player's next input
  // belongs to the wait the game reaches after the restart.
  return engine.loop.waitingForPlayer && !engine.script.resetRequested;
}

void pollPlatform(Engine& engine) {
  engine.platform.pollMessages(engine.loop.queue, playerIsWaitedFor(engine), engine.loop.waitEndsByItself);
}

bool skipKeyHeld(Engine& engine) {
  // `ctrlalt` guards the keyboard's Control against use for other things; a controller's skip
  // button is for nothing else.
  if (engine.platform.isSkipButtonHeld()) return true;
  if (!engine.platform.isControlHeldAlone()) return false;
  return !engine.host.switches.ctrlAlt || engine.platform.isKeyHeld(platform::key::Alt);
}

bool pumpOne(Engine& engine, PumpSleep sleep) {
  if (sleep == PumpSleep::Yes) engine.platform.sleep(kTurnSleep);
  return pollAndHandle(engine, nullptr);
}

std::optional<uint32_t> earlier(std::optional<uint32_t> first, std::optional<uint32_t> second, uint32_t now) {
  if (!first || !second) return first ? first : second;
  return until(*first, now) <= until(*second, now) ? first : second;
}

bool pumpOneUntil(Engine& engine, std::optional<uint32_t> wakeBy) {
  return pumpAtFirstPollThatMatters(engine, wakeBy, nullptr, 0);
}

bool pumpOneWithFocusUntil(Engine& engine, const KeyboardFocus& focus, std::optional<uint32_t> wakeBy,
                           uint32_t afterTurn) {
  return pumpAtFirstPollThatMatters(engine, wakeBy, &focus, afterTurn);
}

void removePendingMessages(Engine& engine, const std::function<bool(const platform::Message&)>& matches) {
  auto& queue = engine.loop.queue;
  queue.erase(std::remove_if(queue.begin(), queue.end(), matches), queue.end());
}

void postPointerMove(Engine& engine) {
  const platform::GamePoint pointer = engine.platform.pointerPosition();
  platform::Message move;
  move.kind = platform::MessageKind::MouseMove;
  move.x = pointer.x;
  move.y = pointer.y;
  engine.loop.queue.push_back(move);
}

void movePointer(Engine& engine, int x, int y) {
  // The pointer never leaves the game area.
  x = std::clamp(x, 0, std::max(engine.script.screenWidth - 1, 0));
  y = std::clamp(y, 0, std::max(engine.script.screenHeight - 1, 0));
  engine.platform.warpPointer(x, y);
  platform::Message move;
  move.kind = platform::MessageKind::MouseMove;
  move.x = x;
  move.y = y;
  engine.loop.queue.push_back(move);
}

void postMenuCommand(Engine& engine, int commandId) {
  platform::Message command;
  command.kind = platform::MessageKind::Command;
  command.commandId = commandId;
  engine.loop.queue.push_back(command);
}

void startEngineTimer(Engine& engine) {
  engine.loop.engineTimer.running = true;
  engine.loop.engineTimer.lastTick = engine.platform.milliseconds();
}

void stopEngineTimer(Engine& engine) { engine.loop.engineTimer.running = false; }

PlayerWait::PlayerWait(Engine& engine, bool waiting) : engine_(engine), previous_(engine.loop.waitingForPlayer) {
  engine.loop.waitingForPlayer = waiting;
  // A page without text is seen when the player is waited for on it.
  if (waiting) engine.hooks.loop.playerWaited(engine);
}

PlayerWait::~PlayerWait() { engine_.loop.waitingForPlayer = previous_; }

SelfEndingWait::SelfEndingWait(Engine& engine) : engine_(engine), previous_(engine.loop.waitEndsByItself) {
  engine.loop.waitEndsByItself = true;
}

SelfEndingWait::~SelfEndingWait() { engine_.loop.waitEndsByItself = previous_; }

bool askYesNo(Engine& engine, const char* questionJapanese, const char* titleJapanese) {
  PlayerWait wait(engine);
  return engine.platform.messageBox(std::string(base::interfaceWord(questionJapanese)),
                                    std::string(base::interfaceWord(titleJapanese)), platform::MessageBoxButtons::YesNo,
                                    platform::MessageBoxIcon::Question) == platform::MessageBoxAnswer::Yes;
}

}  // namespace torvane::loop
